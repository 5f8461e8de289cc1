// The search for the next turning point of the predicted curve: coarse steps until the
// rate changes sign, then a damped Newton iteration on the rate to close in on its zero.
#pragma once

#include <cmath>

#include "harmonic/tide_evaluation.h"

// Refinement stops once the step just applied is no larger than this; it is also the
// offset at which the rate just after an extreme is estimated.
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

inline int sign_of(double x) { return (x > 0) - (x < 0); }

// Moves `search` to the next extreme after the one it stands on, evaluating with
// `evaluate(hours_from_start)`. `coarse_step_hours` is the coarse step and the first bound
// of the refinement. Returns false, with nothing found, when the coarse steps pass
// `give_up_at_hours` without a sign change.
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

  // A rate of exactly zero where the sign changes is the extreme itself.
  if (search.sample.tide_rate == 0) search_step = 0;

  while (std::fabs(search_step) > refinement_limit_hours) {
    const double previous_step = search_step;
    // With no curvature there is no Newton step to take: the refinement ends here, at the
    // current time, rather than stepping on an undefined quotient.
    if (search.sample.tide_acceleration == 0) break;
    search_step = -search.sample.tide_rate / search.sample.tide_acceleration;
    const double bound = refinement_damping * std::fabs(previous_step);
    if (std::fabs(search_step) > bound) search_step = sign_of(search_step) * bound;
    search.hours_from_start += search_step;
    search.sample = evaluate(search.hours_from_start);
  }

  // The rate expected just after the extreme: the next coarse steps compare against its
  // sign, so that the extreme just found is not found again.
  search.previous_rate = search.sample.tide_acceleration * refinement_limit_hours;
  return true;
}
