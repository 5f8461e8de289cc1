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
  if (rule.condition == WindowCondition::speed_under) return {-rule.threshold, rule.threshold};
  return {rule.threshold};
}

// The crossing of `level` in [lo, hi], where value - level has opposite signs at the ends.
double refine_crossing(const ValueFunction& value_at, double level, double lo, double g_lo,
                       double hi) {
  const bool lo_negative = g_lo < 0;
  double t = 0.5 * (lo + hi);
  for (int iteration = 0; iteration < 200; ++iteration) {
    const CurveSample v = value_at(t);
    const double g = v.value - level;
    if (g == 0) return t;
    if ((g < 0) == lo_negative) {
      lo = t;
    } else {
      hi = t;
    }
    const double newton_step = -g / v.rate;
    const double next = t + newton_step;
    if (std::isfinite(newton_step) && v.rate != 0 && next > lo && next < hi) {
      t = next;
      if (std::fabs(newton_step) <= refinement_limit_hours) return t;
    } else {
      t = 0.5 * (lo + hi);
      if (hi - lo <= refinement_limit_hours) return t;
    }
  }
  return t;
}

}  // namespace

std::vector<double> find_level_crossings(const ValueFunction& value_at,
                                         const std::vector<double>& turning_hours,
                                         double start_hours, double end_hours, double level) {
  std::vector<double> crossings;
  if (!(end_hours > start_hours)) return crossings;
  // The monotonic pieces of the curve.
  std::vector<double> piece_edges{start_hours};
  for (double t : turning_hours) {
    if (t > piece_edges.back() && t < end_hours) piece_edges.push_back(t);
  }
  piece_edges.push_back(end_hours);
  double ga = value_at(piece_edges[0]).value - level;
  for (std::size_t i = 1; i < piece_edges.size(); ++i) {
    const double gb = value_at(piece_edges[i]).value - level;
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
          lit.push_back(
              {a, b, w.clipped_start && a == w.start_hours, w.clipped_end && b == w.end_hours});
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

CurveSample predicted_curve_sample(const PredictionTerms& terms, double hours) {
  const PredictionSample sample = evaluate_tide(terms, hours);
  if (!terms.signed_root) return {sample.tide_value, sample.tide_rate};
  // value = sign(S) sqrt|S| + z0, so its rate is S' / (2 sqrt|S|).
  const double root = std::fabs(sample.tide_value - terms.z0);
  return {sample.tide_value, sample.tide_rate / (2.0 * root)};
}

std::vector<ValueWindow> find_prediction_windows(const PredictionTerms& terms, double start_hours,
                                                 double end_hours, const WindowRule& rule,
                                                 const std::vector<HourSpan>* daylight) {
  std::vector<double> turns;
  for (const auto& e : find_extremes(terms, end_hours)) turns.push_back(e.hours_from_start);
  const ValueFunction value_at = [&terms](double hours) {
    return predicted_curve_sample(terms, hours);
  };
  return find_value_windows(value_at, turns, start_hours, end_hours, rule, daylight);
}
