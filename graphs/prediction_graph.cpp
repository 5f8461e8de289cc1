/*
 * Samples a curve over a time span and gathers its events, nights, twilights and moon phases into
 * one GraphInput. Nights come from inverting the daylight spans; for civil twilight, a second pass
 * with the nights from sunset to sunrise yields the twilights as the difference.
 */
#include "graphs/prediction_graph.h"

#include <algorithm>
#include <cmath>

// Walks the daylight spans in time order and keeps the gaps: daylight 6-18 and 30-42 within 0-48
// gives nights 0-6, 18-30 and 42-48. Without daylight the whole span is one night.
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

GraphInput graph_input(const CurveSource& curve, const GraphRequest& r) {
  GraphInput in;
  in.title = r.title;
  in.credit = r.credit;
  in.units = r.units;
  in.current = r.current;
  in.clock = r.clock;
  in.start_utc = r.start_utc;
  in.end_utc = r.end_utc;
  in.thresholds = r.thresholds;
  in.windows = r.windows;
  in.window_words = r.window_words;
  in.civil_twilight = r.civil_twilight;
  in.width_px = r.width_px;
  in.height_px = r.height_px;

  // About two points a pixel, and at least one every ten minutes.
  const double span_seconds = r.end_utc - r.start_utc;
  // At 1000 pixels a day gets 2001 points, while thirty days get 4321 from the ten-minute rule.
  // The minimum of 2 keeps the division below from being by zero.
  const int count = std::max(
      2, static_cast<int>(std::ceil(std::max(2.0 * r.width_px, span_seconds / 600.0))) + 1);
  const double step = span_seconds / (count - 1);
  for (int i = 0; i < count; ++i) {
    // The last sample sits exactly on the end, free of rounding in the step.
    const double t = i + 1 == count ? r.end_utc : r.start_utc + i * step;
    in.series.push_back({t, curve.value_at(t)});
  }
  for (const auto& e : curve.events) {
    if (e.utc_seconds < r.start_utc || e.utc_seconds > r.end_utc) continue;
    if (e.kind == CurveEventKind::slack) {
      in.slacks_utc.push_back(e.utc_seconds);
    } else {
      in.extremes.push_back({e.utc_seconds, e.value, is_maximum(e.kind)});
    }
  }
  if (r.observer) {
    in.nights = night_spans(*r.observer, in.start_utc, in.end_utc, r.civil_twilight);
    if (r.civil_twilight) {
      // The twilights: the parts of the nights from sunset to sunrise outside those from dusk
      // to dawn (each lies within one of the former).
      for (const auto& evening_to_morning :
           night_spans(*r.observer, in.start_utc, in.end_utc, false)) {
        // With sunset at 18, dusk 19, dawn 29 and sunrise 30, this yields 18-19 and 29-30. A night
        // that never gets dark is twilight throughout.
        double from = evening_to_morning.start_utc;
        for (const auto& dark : in.nights) {
          if (dark.end_utc <= from || dark.start_utc >= evening_to_morning.end_utc) continue;
          if (dark.start_utc > from) in.twilights.push_back({from, dark.start_utc});
          from = std::max(from, dark.end_utc);
        }
        if (evening_to_morning.end_utc > from)
          in.twilights.push_back({from, evening_to_morning.end_utc});
      }
    }
    in.phases = moon_phases(in.start_utc, in.end_utc);
  }
  return in;
}
