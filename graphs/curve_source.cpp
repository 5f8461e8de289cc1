/*
 * Builds a drawable curve from prediction terms, converting between UTC seconds and the terms'
 * hours. The extremes found first become events and are also handed to the search for a current's
 * zero crossings, which are then merged in by time.
 */
#include "graphs/curve_source.h"

#include <algorithm>

#include "prediction/extreme_search.h"
#include "prediction/value_windows.h"

CurveSource prediction_curve_source(const PredictionTerms& terms, double hour0_utc,
                                    double start_utc, double end_utc, bool current) {
  CurveSource source;
  // The terms are captured by value because the returned function outlives this call.
  source.value_at = [terms, hour0_utc](double utc) {
    return predicted_curve_sample(terms, (utc - hour0_utc) / 3600.0).value;
  };
  const double start_h = (start_utc - hour0_utc) / 3600.0;
  const double end_h = (end_utc - hour0_utc) / 3600.0;
  std::vector<double> turns;
  for (const auto& e : find_extremes(terms, end_h)) {
    // Turns that make no event are kept too, as the crossing search gets this whole list.
    turns.push_back(e.hours_from_start);
    if (e.hours_from_start < start_h) continue;
    const double v = e.sample.tide_value;
    // A maximum of -0.3 is only a lull in the ebb, not a flood.
    if (current && (e.maximum ? v <= 0 : v >= 0)) continue;
    const CurveEventKind kind = current ? (e.maximum ? CurveEventKind::flood : CurveEventKind::ebb)
                                        : (e.maximum ? CurveEventKind::high : CurveEventKind::low);
    source.events.push_back({hour0_utc + e.hours_from_start * 3600.0, v, kind});
  }
  if (current) {
    const ValueFunction value_at = [&terms](double h) { return predicted_curve_sample(terms, h); };
    for (double h : find_level_crossings(value_at, turns, start_h, end_h, 0.0)) {
      source.events.push_back({hour0_utc + h * 3600.0, 0.0, CurveEventKind::slack});
    }
    std::stable_sort(
        source.events.begin(), source.events.end(),
        [](const CurveEvent& a, const CurveEvent& b) { return a.utc_seconds < b.utc_seconds; });
  }
  return source;
}
