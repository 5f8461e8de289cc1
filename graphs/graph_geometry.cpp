#include "graphs/graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double x_of(const GraphGeometry& g, double utc_seconds) {
  return g.left + (utc_seconds - g.start_utc) / (g.end_utc - g.start_utc) * (g.right - g.left);
}

double y_of(const GraphGeometry& g, double value) {
  return g.bottom - (value - g.low_value) / (g.high_value - g.low_value) * (g.bottom - g.top);
}

std::string value_text(double value) {
  char text[32];
  const double rounded = std::round(value * 10.0) / 10.0;
  std::snprintf(text, sizeof text, "%.1f", rounded == 0.0 ? 0.0 : rounded);
  return text;
}

std::string phase_words(MoonPhase phase) {
  switch (phase) {
    case MoonPhase::new_moon:
      return "new moon";
    case MoonPhase::first_quarter:
      return "first quarter";
    case MoonPhase::full_moon:
      return "full moon";
    case MoonPhase::last_quarter:
      return "last quarter";
  }
  return {};
}

namespace {

// A step of 1, 2 or 5 times a power of ten giving about `wanted` intervals over `span`.
double nice_step(double span, double wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10.0 * power;
}

// The middle of a label near x, moved so that it stays inside the plot (about 6.5 pixels a
// character at the graphs' font size).
double label_x_within(const GraphGeometry& g, double x, const std::string& label) {
  const double half = 3.25 * static_cast<double>(label.size()) + 2.0;
  if (g.right - g.left <= 2.0 * half) return 0.5 * (g.left + g.right);
  return std::clamp(x, g.left + half, g.right - half);
}

}  // namespace

GraphGeometry graph_geometry(const GraphInput& input) {
  GraphGeometry g;
  g.width = input.width_px;
  g.height = input.height_px;
  g.left = 64;
  g.right = g.width - 24;
  g.top = 64;
  g.bottom = g.height - 52;
  g.start_utc = input.start_utc;
  g.end_utc = input.end_utc > input.start_utc ? input.end_utc : input.start_utc + 3600.0;
  g.title = input.title;
  g.credit = input.credit;
  g.units_label = input.units;
  g.time_label = input.clock.name;
  g.current = input.current;

  // The value range: the curve, the zero and the thresholds, with room above and below for
  // the labels.
  double lo = 0.0;
  double hi = 0.0;
  for (const auto& p : input.series) {
    lo = std::min(lo, p.value);
    hi = std::max(hi, p.value);
  }
  for (double t : input.thresholds) {
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  for (const auto& overlay : input.overlays)
    for (const auto& p : overlay.points) {
      lo = std::min(lo, p.value);
      hi = std::max(hi, p.value);
    }
  if (!(hi > lo)) hi = lo + 1.0;
  const double room = 0.12 * (hi - lo);
  const double step = nice_step(hi - lo + 2.0 * room, 6.0);
  g.low_value = std::floor((lo - room) / step) * step;
  g.high_value = std::ceil((hi + room) / step) * step;

  for (double v = g.low_value; v <= g.high_value + step * 1e-9; v += step) {
    const double rounded = std::round(v / step) * step;
    g.value_ticks.push_back({y_of(g, rounded), rounded, value_text(rounded), false});
  }

  // Time ticks on the clock: every day's 00:00 (major) and every 3, 6 or 12 hours between.
  const double span_hours = (g.end_utc - g.start_utc) / 3600.0;
  const double tick_hours = span_hours <= 36    ? 3
                            : span_hours <= 96  ? 6
                            : span_hours <= 240 ? 12
                                                : 24;
  // Every half hour of UTC is tried, so that the ticks fall on the clock's whole hours also
  // where its offset changes or is not whole hours.
  const int every = static_cast<int>(tick_hours);
  for (double t = std::ceil(g.start_utc / 1800.0) * 1800.0; t <= g.end_utc + 1e-6; t += 1800.0) {
    const ClockTime c = clock_time(input.clock, t);
    if (c.minute != 0 || c.hour % every != 0) continue;
    const bool major = c.hour == 0;
    g.time_ticks.push_back(
        {x_of(g, t), t, major ? short_date_text(c) : hour_minute_text(c), major});
  }

  for (const auto& night : input.nights) {
    const double a = std::max(night.start_utc, g.start_utc);
    const double b = std::min(night.end_utc, g.end_utc);
    if (b > a) g.nights.push_back({a, b, x_of(g, a), x_of(g, b)});
  }

  g.lines.push_back({"zero", 0.0, y_of(g, 0.0), input.current ? "slack" : "datum 0"});
  for (double level : input.thresholds) {
    g.lines.push_back({"threshold", level, y_of(g, level), value_text(level) + " " + input.units});
  }

  for (const auto& p : input.series) {
    g.curve.emplace_back(x_of(g, p.utc_seconds), y_of(g, p.value));
  }
  for (const auto& overlay : input.overlays) {
    GraphGeometry::OverlayCurve o{overlay.css_class, overlay.label, {}};
    for (const auto& p : overlay.points)
      o.points.emplace_back(x_of(g, p.utc_seconds), y_of(g, p.value));
    g.overlays.push_back(std::move(o));
  }
  if (!g.overlays.empty()) g.curve_label = input.series_label;

  for (const auto& e : input.extremes) {
    if (e.utc_seconds < g.start_utc || e.utc_seconds > g.end_utc) continue;
    GraphMark m;
    m.kind = input.current ? (e.maximum ? MarkKind::flood : MarkKind::ebb)
                           : (e.maximum ? MarkKind::high : MarkKind::low);
    m.utc_seconds = e.utc_seconds;
    m.value = e.value;
    m.x = x_of(g, e.utc_seconds);
    m.y = y_of(g, e.value);
    m.label = hour_minute_text(clock_time(input.clock, e.utc_seconds)) + " " + value_text(e.value) +
              " " + input.units;
    m.label_x = label_x_within(g, m.x, m.label);
    m.label_y = e.maximum ? m.y - 9.0 : m.y + 17.0;
    g.marks.push_back(m);
  }
  for (double s : input.slacks_utc) {
    if (s < g.start_utc || s > g.end_utc) continue;
    GraphMark m{MarkKind::slack, s, 0.0, x_of(g, s), y_of(g, 0.0), {}, 0, 0};
    m.label = hour_minute_text(clock_time(input.clock, s));
    m.label_x = label_x_within(g, m.x, m.label);
    m.label_y = m.y + 14.0;
    g.marks.push_back(m);
  }
  for (const auto& p : input.phases) {
    if (p.utc_seconds < g.start_utc || p.utc_seconds > g.end_utc) continue;
    g.phases.push_back(
        {p.phase, p.utc_seconds, x_of(g, p.utc_seconds), g.top - 14.0,
         phase_words(p.phase) + " " + hour_minute_text(clock_time(input.clock, p.utc_seconds))});
  }
  return g;
}
