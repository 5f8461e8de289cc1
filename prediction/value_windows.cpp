#include "prediction/value_windows.h"

#include <algorithm>
#include <cmath>

#include "harmonic/tide_evaluation.h"
#include "prediction/extreme_search.h"

namespace {

bool condition_holds(const WindowRule& rule, double value) {
  switch (rule.condition) {
    case WindowCondition::above:
      return value > rule.threshold;
    case WindowCondition::below:
      return value < rule.threshold;
    case WindowCondition::speed_under:
      return std::fabs(value) < rule.threshold;
  }
  return false;
}

// The levels whose crossings bound the windows.
std::vector<double> boundary_levels(const WindowRule& rule) {
  // A limit of 0.5 gives the levels -0.5 and 0.5, so a current turning from ebb to flood is cut
  // once on each side of slack and the slow stretch lies between the cuts.
  if (rule.condition == WindowCondition::speed_under) return {-rule.threshold, rule.threshold};
  return {rule.threshold};
}

// The crossing of `level` in [lo, hi], where value - level has opposite signs at the ends.
// Newton steps on the value with its rate, kept inside the bracket, which every value
// narrows. A small Newton step alone does not end the search: where the rate grows without
// bound (a hydraulic current's signed root near slack, whose slope is infinite at the
// slack itself) a step is small far from the crossing. The answer is taken only once the
// values refinement_limit_hours either side of it show the crossing between them (or the
// bracket is that narrow); otherwise those values narrow the bracket and the search goes on.
double refine_crossing(const ValueFunction& value_at, double level, double lo, double g_lo,
                       double hi) {
  const bool lo_negative = g_lo < 0;
  // Narrows the bracket by the value at t; true when t is the crossing itself.
  const auto narrowed_to = [&](double t) {
    const double g = value_at(t).value - level;
    if (g == 0) return true;
    ((g < 0) == lo_negative ? lo : hi) = t;
    return false;
  };
  double t = 0.5 * (lo + hi);
  // The last two steps' lengths: a Newton step no shorter than half the one before (the
  // steps are not closing in, as when they leap from side to side of a steep piece) gives
  // way to halving the bracket.
  double step_before = hi - lo, last_step = hi - lo;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const CurveSample v = value_at(t);
    const double g = v.value - level;
    if (g == 0) return t;
    ((g < 0) == lo_negative ? lo : hi) = t;
    if (hi - lo <= refinement_limit_hours) return 0.5 * (lo + hi);
    const double newton_step = -g / v.rate;
    const double next = t + newton_step;
    step_before = last_step;
    if (!(std::isfinite(newton_step) && v.rate != 0 && next > lo && next < hi) ||
        std::fabs(newton_step) > 0.5 * step_before) {
      last_step = 0.5 * (hi - lo);
      t = lo + last_step;
      continue;
    }
    last_step = std::fabs(newton_step);
    t = next;
    if (last_step > refinement_limit_hours) continue;
    // A small step: the crossing is taken at `next` once the values either side of it
    // bracket it there.
    const double before = next - refinement_limit_hours;
    const double after = next + refinement_limit_hours;
    if (before > lo && narrowed_to(before)) return before;
    if (after < hi && narrowed_to(after)) return after;
    if (hi - lo <= 2 * refinement_limit_hours && next >= lo && next <= hi) return next;
    if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
  }
  return 0.5 * (lo + hi);
}

}  // namespace

std::vector<double> find_level_crossings(const ValueFunction& value_at,
                                         const std::vector<double>& turning_hours,
                                         double start_hours, double end_hours, double level) {
  std::vector<double> crossings;
  // The negated comparison also returns an empty list when a bound is NaN.
  if (!(end_hours > start_hours)) return crossings;
  // The monotonic pieces of the curve.
  std::vector<double> piece_edges{start_hours};
  for (double t : turning_hours) {
    // The strict comparisons drop repeated turning points and those on or outside the bounds, so
    // the edges keep rising.
    if (t > piece_edges.back() && t < end_hours) piece_edges.push_back(t);
  }
  piece_edges.push_back(end_hours);
  double ga = value_at(piece_edges[0]).value - level;
  for (std::size_t i = 1; i < piece_edges.size(); ++i) {
    const double gb = value_at(piece_edges[i]).value - level;
    // Both signs must be strict. Differences of -1, 0, -1 at successive edges, a high water that
    // just touches the level, give no crossing.
    if ((ga < 0 && gb > 0) || (ga > 0 && gb < 0)) {
      crossings.push_back(refine_crossing(value_at, level, piece_edges[i - 1], ga, piece_edges[i]));
    }
    ga = gb;
  }
  return crossings;
}

std::vector<ValueWindow> find_value_windows(const ValueFunction& value_at,
                                            const std::vector<double>& turning_hours,
                                            double start_hours, double end_hours,
                                            const WindowRule& rule,
                                            const std::vector<HourSpan>* daylight) {
  std::vector<ValueWindow> windows;
  if (!(end_hours > start_hours)) return windows;
  std::vector<double> cuts{start_hours};
  for (double level : boundary_levels(rule)) {
    for (double t : find_level_crossings(value_at, turning_hours, start_hours, end_hours, level)) {
      cuts.push_back(t);
    }
  }
  cuts.push_back(end_hours);
  std::sort(cuts.begin(), cuts.end());

  // Runs of the pieces between cuts where the condition holds (judged at each middle).
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    if (!(cuts[i] > cuts[i - 1])) continue;
    if (!condition_holds(rule, value_at(0.5 * (cuts[i - 1] + cuts[i])).value)) continue;
    if (!windows.empty() && windows.back().end_hours == cuts[i - 1]) {
      windows.back().end_hours = cuts[i];
    } else {
      windows.push_back({cuts[i - 1], cuts[i], false, false});
    }
  }
  for (auto& w : windows) {
    w.clipped_start = w.start_hours == start_hours;
    w.clipped_end = w.end_hours == end_hours;
  }

  if (daylight != nullptr) {
    std::vector<ValueWindow> lit;
    for (const auto& w : windows) {
      for (const auto& span : *daylight) {
        const double a = std::max(w.start_hours, span.start_hours);
        const double b = std::min(w.end_hours, span.end_hours);
        if (b > a) {
          lit.push_back({a, b, w.clipped_start && a == w.start_hours,
                         w.clipped_end && b == w.end_hours, a > w.start_hours, b < w.end_hours});
        }
      }
    }
    std::sort(lit.begin(), lit.end(), [](const ValueWindow& x, const ValueWindow& y) {
      return x.start_hours < y.start_hours;
    });
    windows = std::move(lit);
  }
  std::erase_if(windows, [&rule](const ValueWindow& w) {
    return w.end_hours - w.start_hours < rule.minimum_hours;
  });
  return windows;
}

double curve_rate(bool signed_root, double z0, const PredictionSample& sample) {
  if (!signed_root) return sample.tide_rate;
  // value = sign(S) sqrt|S| + z0, so its rate is S' / (2 sqrt|S|).
  const double root = std::fabs(sample.tide_value - z0);
  if (root == 0) return sample.tide_rate;
  return sample.tide_rate / (2.0 * root);
}

CurveSample predicted_curve_sample(const PredictionTerms& terms, double hours) {
  const PredictionSample sample = evaluate_tide(terms, hours);
  return {sample.tide_value, curve_rate(terms.signed_root, terms.z0, sample)};
}

std::vector<ValueWindow> find_prediction_windows(const PredictionTerms& terms, double start_hours,
                                                 double end_hours, const WindowRule& rule,
                                                 const std::vector<HourSpan>* daylight) {
  std::vector<double> turns;
  // The search is given only the end, and turning points at or before start_hours are dropped
  // later by find_level_crossings.
  for (const auto& e : find_extremes(terms, end_hours)) turns.push_back(e.hours_from_start);
  const ValueFunction value_at = [&terms](double hours) {
    return predicted_curve_sample(terms, hours);
  };
  return find_value_windows(value_at, turns, start_hours, end_hours, rule, daylight);
}
