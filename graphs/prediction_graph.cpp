#include "graphs/prediction_graph.h"

#include <algorithm>
#include <cmath>

#include "prediction/extreme_search.h"
#include "prediction/value_windows.h"

std::vector<TimeSpan> night_spans(const Observer& observer, double start_utc, double end_utc,
                                  bool civil_twilight) {
  std::vector<TimeSpan> nights;
  double from = start_utc;
  for (const auto& day : daylight_spans(observer, start_utc, end_utc, civil_twilight)) {
    if (day.start_utc > from) nights.push_back({from, day.start_utc});
    from = day.end_utc;
  }
  if (end_utc > from) nights.push_back({from, end_utc});
  return nights;
}

GraphInput prediction_graph_input(const PredictionTerms& terms, const PredictionGraphRequest& r) {
  GraphInput in;
  in.title = r.title;
  in.units = r.units;
  in.current = r.current;
  in.clock = r.clock;
  in.start_utc = r.hour0_utc + r.start_hours * 3600.0;
  in.end_utc = r.hour0_utc + r.end_hours * 3600.0;
  in.thresholds = r.thresholds;
  in.width_px = r.width_px;
  in.height_px = r.height_px;

  // About two points a pixel, and at least one every ten minutes.
  const double span_hours = r.end_hours - r.start_hours;
  const int count =
      std::max(2, static_cast<int>(std::ceil(std::max(2.0 * r.width_px, span_hours * 6.0))) + 1);
  const double step = span_hours / (count - 1);
  for (int i = 0; i < count; ++i) {
    const double h = i + 1 == count ? r.end_hours : r.start_hours + i * step;
    in.series.push_back({r.hour0_utc + h * 3600.0, predicted_value_and_rate(terms, h).value});
  }

  std::vector<double> turns;
  for (const auto& e : find_extremes(terms, r.end_hours)) {
    turns.push_back(e.hours_from_start);
    if (e.hours_from_start < r.start_hours) continue;
    // A current's weak turns within a flood or an ebb are not floods and ebbs.
    if (r.current && (e.maximum ? e.sample.tide_value <= 0 : e.sample.tide_value >= 0)) continue;
    in.extremes.push_back(
        {r.hour0_utc + e.hours_from_start * 3600.0, e.sample.tide_value, e.maximum});
  }
  if (r.current) {
    const ValueFunction value_at = [&terms](double h) {
      return predicted_value_and_rate(terms, h);
    };
    for (double h : find_level_crossings(value_at, turns, r.start_hours, r.end_hours, 0.0)) {
      in.slacks_utc.push_back(r.hour0_utc + h * 3600.0);
    }
  }
  if (r.observer) {
    in.nights = night_spans(*r.observer, in.start_utc, in.end_utc, r.civil_twilight);
    in.phases = moon_phases(in.start_utc, in.end_utc);
  }
  return in;
}
