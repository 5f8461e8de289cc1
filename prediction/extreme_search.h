// The search for the next turning point of the predicted curve: coarse steps until the
// rate changes sign, then a damped Newton iteration on the rate, kept inside that coarse
// step, to close in on its zero.
#pragma once

#include <cmath>
#include <vector>

#include "harmonic/sign.h"
#include "harmonic/tide_evaluation.h"

// The coarse step of the search (hours), and the first bound of the refinement.
inline constexpr double extreme_search_step_hours = 1.5;

// Refinement stops once the step just applied is no larger than this.
inline constexpr double refinement_limit_hours = 0.005;
// A refinement step may be at most this fraction of the step before it.
inline constexpr double refinement_damping = 0.6;
// The coarse stepping gives up once it is this far past the end of the interval (366
// days) without a sign change, so that a station whose rate never changes sign (all
// amplitudes zero, for one) still comes to an end.
inline constexpr double give_up_hours_past_end = 8784;

// Where the search stands: the time of the latest evaluation and its sample, and the rate
// whose sign the next coarse steps compare against.
struct ExtremeSearch {
  double hours_from_start = 0;
  double previous_rate = 0;
  PredictionSample sample;  // at hours_from_start
};

// The search at the start of an interval: at hour 0, comparing against the rate there.
template <class Evaluate>
ExtremeSearch start_extreme_search(Evaluate&& evaluate) {
  ExtremeSearch search;
  search.sample = evaluate(search.hours_from_start);
  search.previous_rate = search.sample.tide_rate;
  return search;
}

// Moves `search` to the next extreme after the one it stands on, evaluating with
// `evaluate(hours_from_start)`. `coarse_step_hours` is the coarse step and the first bound
// of the refinement. Returns false, with nothing found, when the coarse steps pass
// `give_up_at_hours` without a sign change.
//
// The refinement keeps the zero of the rate bracketed inside the coarse step where the sign
// changed: lo is the latest time whose rate has the sign from before the change, hi the
// latest with the other sign. A damped Newton step is taken wherever it lands strictly
// inside the bracket; otherwise (no curvature, an undefined quotient, a step out of the
// bracket, or one the damping has cut to nothing while the bracket is still wide) the step
// goes to the middle of the bracket. So the refinement can neither run off to a
// neighbouring extreme nor stop short of the zero, and where every Newton step stays
// inside and none is cut short it makes exactly the evaluations of the plain damped Newton
// iteration.
template <class Evaluate>
bool find_next_extreme(ExtremeSearch& search, double coarse_step_hours, double give_up_at_hours,
                       Evaluate&& evaluate) {
  double search_step = coarse_step_hours;
  search.hours_from_start += search_step;
  search.sample = evaluate(search.hours_from_start);

  while (sign_of(search.sample.tide_rate) == sign_of(search.previous_rate)) {
    if (search.hours_from_start > give_up_at_hours) return false;
    search.previous_rate = search.sample.tide_rate;
    search.hours_from_start += search_step;
    search.sample = evaluate(search.hours_from_start);
  }

  // The sign before the change: that of the rate compared against, or, when that rate was
  // exactly 0 (only ever the rate at the very start), the opposite of the rate found now.
  const int sign_before =
      search.previous_rate != 0 ? sign_of(search.previous_rate) : -sign_of(search.sample.tide_rate);
  double lo = search.hours_from_start - search_step;
  double hi = search.hours_from_start;

  // A rate of exactly zero where the sign changes is the extreme itself.
  if (search.sample.tide_rate == 0) search_step = 0;

  while (std::fabs(search_step) > refinement_limit_hours) {
    const double previous_step = search_step;
    const double to_middle = (lo + hi) / 2 - search.hours_from_start;
    const double acceleration = search.sample.tide_acceleration;
    const double newton_step = acceleration == 0 ? 0 : -search.sample.tide_rate / acceleration;
    if (acceleration == 0 || !std::isfinite(newton_step)) {
      search_step = to_middle;
    } else {
      search_step = newton_step;
      const double bound = refinement_damping * std::fabs(previous_step);
      bool cut_to_nothing = false;
      if (std::fabs(search_step) > bound) {
        search_step = sign_of(search_step) * bound;
        cut_to_nothing = std::fabs(search_step) <= refinement_limit_hours &&
                         hi - lo > 2 * refinement_limit_hours;
      }
      const double next = search.hours_from_start + search_step;
      if (!(next > lo && next < hi) || cut_to_nothing) search_step = to_middle;
    }
    search.hours_from_start += search_step;
    search.sample = evaluate(search.hours_from_start);
    if (search.sample.tide_rate == 0) break;  // on the zero itself
    if (sign_of(search.sample.tide_rate) == sign_before) {
      lo = search.hours_from_start;
    } else {
      hi = search.hours_from_start;
    }
  }

  // The next coarse steps compare against the sign after the extreme, so that the extreme
  // just found is not found again; only the sign of this rate is ever used.
  search.previous_rate = -sign_before;
  return true;
}

// One extreme of the predicted curve: its time in hours from 00:00 of the start day, the
// value, rate and acceleration there, and whether it is a maximum (a high water or a flood's
// strongest; negative acceleration) or a minimum.
struct TideExtreme {
  double hours_from_start = 0;
  PredictionSample sample;
  bool maximum = false;
};
// Every extreme from hour 0 up to (not including) `end_hours`, in time order, found by the
// search above from its start with the coarse step extreme_search_step_hours, as velmar's
// report finds them (the report also prints the first one past the end). For a current station
// these include the weak turns within a flood or an ebb; a caller that wants floods and ebbs only
// keeps maxima above 0 and minima below 0.
std::vector<TideExtreme> find_extremes(const PredictionTerms& terms, double end_hours);
