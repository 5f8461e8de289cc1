#include "graphs/graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "graphs/graph_style.h"

double x_of(const GraphGeometry& g, double utc_seconds) {
  // Needs end_utc to differ from start_utc, which graph_geometry ensures. Instants outside the
  // span land outside the plot; nothing is clamped.
  return g.left + (utc_seconds - g.start_utc) / (g.end_utc - g.start_utc) * (g.right - g.left);
}

double y_of(const GraphGeometry& g, double value) {
  // Pixel rows grow downwards, so the value is subtracted from the bottom: low_value lands on
  // bottom and high_value on top.
  return g.bottom - (value - g.low_value) / (g.high_value - g.low_value) * (g.bottom - g.top);
}

std::string value_text(double value) {
  char text[32];
  const double rounded = std::round(value * 10.0) / 10.0;
  // Rounding -0.04 gives negative zero, which would print as "-0.0"; it compares equal to 0.0 and
  // is replaced.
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

TextBox box_of(const GraphText& t) {
  if (t.text.empty()) return {t.x, t.y, t.x, t.y};
  return text_box(t.text, t.x, t.y, t.anchor, t.size, t.bold);
}

std::vector<const GraphText*> graph_texts(const GraphGeometry& g) {
  std::vector<const GraphText*> all;
  const auto add = [&](const GraphText& t) {
    if (!t.text.empty()) all.push_back(&t);
  };
  for (const auto& t : g.value_ticks) add(t.label);
  for (const auto& t : g.time_ticks) add(t.label);
  for (const auto& d : g.days) add(d.label);
  for (const auto& l : g.lines) add(l.label);
  for (const auto& m : g.marks) add(m.label);
  for (const auto& p : g.phases) add(p.label);
  for (const auto& i : g.legend) add(i.label);
  add(g.title);
  add(g.units_label);
  add(g.time_label);
  add(g.credit);
  return all;
}

namespace {

constexpr double margin = 8.0;         // pixels kept clear at the picture's edges
constexpr double legend_pitch = 15.0;  // between the legend's rows
constexpr double swatch = 12.0;        // a legend swatch's width

// A step of 1, 2 or 5 times a power of ten giving about `wanted` intervals over `span`.
double nice_step(double span, double wanted) {
  // The span must be positive for the logarithm. A span of 12.4 with 6 wanted gives raw 2.07 and
  // power 1, so 5 is the first step large enough.
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  // Reached only if floating-point error leaves even ten times the power below raw.
  return 10.0 * power;
}

// The boxes already taken, and the tests a new text's box must pass to join them.
struct Placer {
  std::vector<TextBox> taken;
  const std::vector<std::pair<double, double>>* curve = nullptr;

  bool clear(const TextBox& b) const {
    for (const auto& t : taken)
      if (boxes_overlap(b, t)) return false;
    return true;
  }
  bool off_curve(const TextBox& b) const {
    if (curve == nullptr) return true;
    for (const auto& [x, y] : *curve)
      if (x > b.x0 - 1 && x < b.x1 + 1 && y > b.y0 - 1 && y < b.y1 + 1) return false;
    return true;
  }
  // The first of the candidates whose box lies inside `area`, clear of every box taken (and,
  // in a first round, of the curve); none fits: the text is left out.
  GraphText place(const std::string& text, const std::vector<GraphText>& candidates,
                  const TextBox& area, bool avoid_curve) {
    for (int round = avoid_curve ? 0 : 1; round < 2; ++round) {
      for (GraphText t : candidates) {
        t.text = text;
        const TextBox b = box_of(t);
        if (b.x0 < area.x0 || b.x1 > area.x1 || b.y0 < area.y0 || b.y1 > area.y1) continue;
        if (!clear(b) || (round == 0 && !off_curve(b))) continue;
        taken.push_back(b);
        return t;
      }
    }
    GraphText none = candidates.empty() ? GraphText{} : candidates.front();
    none.text.clear();
    return none;
  }
  void take(const GraphText& t) {
    if (!t.text.empty()) taken.push_back(box_of(t));
  }
};

GraphText text_at(double x, double y, double anchor, double size = graph_style::font_size,
                  bool bold = false) {
  GraphText t;
  t.x = x;
  t.y = y;
  t.anchor = anchor;
  t.size = size;
  t.bold = bold;
  return t;
}

// A text's size made smaller, where needed, for it to fit `width` pixels.
double size_to_fit(const std::string& text, double size, double width, bool bold = false) {
  const double w = text_width(text, size, bold);
  if (w <= width) return size;
  return std::max(6.0, std::floor(size * width / w * 10.0) / 10.0);
}

// The legend's entries: only what the graph shows.
std::vector<std::pair<std::string, std::string>> legend_entries(const GraphInput& in,
                                                                const GraphGeometry& g) {
  std::vector<std::pair<std::string, std::string>> entries;
  // An analysis' curves by their colours first: the fit, the readings, the residual.
  if (!in.overlays.empty()) {
    entries.emplace_back("curve", in.series_label);
    for (const auto& o : in.overlays) entries.emplace_back(o.css_class, o.label);
  }
  const auto has_mark = [&](MarkKind k) {
    return std::any_of(g.marks.begin(), g.marks.end(),
                       [&](const GraphMark& m) { return m.kind == k; });
  };
  if (has_mark(MarkKind::high)) entries.emplace_back("high", "high water");
  if (has_mark(MarkKind::low)) entries.emplace_back("low", "low water");
  if (has_mark(MarkKind::flood)) entries.emplace_back("flood", "strongest flood");
  if (has_mark(MarkKind::ebb)) entries.emplace_back("ebb", "strongest ebb");
  if (has_mark(MarkKind::slack)) entries.emplace_back("slack", "slack");
  if (!g.nights.empty())
    entries.emplace_back("night",
                         in.civil_twilight ? "night (dusk to dawn)" : "night (sunset to sunrise)");
  if (!g.twilights.empty()) entries.emplace_back("twilight", "civil twilight");
  if (!in.thresholds.empty()) {
    std::string words = in.thresholds.size() == 1 ? "threshold " : "thresholds ";
    for (std::size_t i = 0; i < in.thresholds.size(); ++i)
      words += (i ? " and " : "") + value_text(in.thresholds[i]);
    entries.emplace_back("threshold", words + " " + in.units);
  }
  if (!g.windows.empty())
    entries.emplace_back(
        "window", in.window_words.empty() ? std::string("window") : "window: " + in.window_words);
  return entries;
}

std::vector<GraphBand> bands_of(const GraphGeometry& g, const std::vector<TimeSpan>& spans) {
  std::vector<GraphBand> bands;
  for (const auto& s : spans) {
    const double a = std::max(s.start_utc, g.start_utc);
    const double b = std::min(s.end_utc, g.end_utc);
    if (b > a) bands.push_back({a, b, x_of(g, a), x_of(g, b)});
  }
  return bands;
}

}  // namespace

GraphGeometry graph_geometry(const GraphInput& input) {
  GraphGeometry g;
  g.width = input.width_px;
  g.height = input.height_px;
  g.start_utc = input.start_utc;
  g.end_utc = input.end_utc > input.start_utc ? input.end_utc : input.start_utc + 3600.0;
  g.current = input.current;
  const double font = graph_style::font_size;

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
  std::vector<double> tick_values;
  double widest_value = 0;
  for (double v = g.low_value; v <= g.high_value + step * 1e-9; v += step) {
    const double rounded = std::round(v / step) * step;
    tick_values.push_back(rounded);
    widest_value = std::max(widest_value, text_width(value_text(rounded), font));
  }

  // Across: the value labels at the left, the plot to a margin short of the right edge.
  g.left = std::max(48.0, std::ceil(margin + widest_value + 8.0));
  g.right = g.width - 2.0 * margin;

  // Down: the title, the legend's rows, the moon's row, the plot, the hours, the days and the
  // foot (the clock's caption and the credit, on one row when both fit it, else two).
  g.title = text_at(g.width / 2, 20, 0.5, graph_style::title_size, true);
  g.title.text = input.title;
  g.title.size = size_to_fit(input.title, g.title.size, g.width - 2 * margin, true);

  // The legend needs the marks and bands to know what the graph shows; they are placed
  // after the plot's edges are known, so the entries are found from the input first.
  GraphGeometry shown;  // what the legend needs to know: the kinds of marks and bands
  shown.start_utc = g.start_utc;
  shown.end_utc = g.end_utc;
  shown.left = 0;
  shown.right = 1;
  shown.nights = bands_of(shown, input.nights);
  shown.twilights = bands_of(shown, input.twilights);
  shown.windows = bands_of(shown, input.windows);
  for (const auto& e : input.extremes)
    if (e.utc_seconds >= g.start_utc && e.utc_seconds <= g.end_utc)
      shown.marks.push_back({input.current ? (e.maximum ? MarkKind::flood : MarkKind::ebb)
                                           : (e.maximum ? MarkKind::high : MarkKind::low),
                             0,
                             0,
                             0,
                             0,
                             {}});
  for (double s : input.slacks_utc)
    if (s >= g.start_utc && s <= g.end_utc)
      shown.marks.push_back({MarkKind::slack, 0, 0, 0, 0, {}});
  const auto entries = legend_entries(input, shown);
  double legend_x = margin;
  double legend_y = 40;
  for (const auto& [kind, words] : entries) {
    const double size = size_to_fit(words, font, g.width - 2 * margin - swatch - 4);
    const double w = swatch + 4 + text_width(words, size);
    if (legend_x > margin && legend_x + w > g.width - margin) {
      legend_x = margin;
      legend_y += legend_pitch;
    }
    GraphLegendItem item{kind, legend_x, legend_y - 4,
                         text_at(legend_x + swatch + 4, legend_y, 0, size)};
    item.label.text = words;
    g.legend.push_back(item);
    legend_x += w + 14;
  }
  g.top = (entries.empty() ? 40 - legend_pitch : legend_y) + 30;

  g.time_label = text_at(g.width - margin, g.height - 6, 1.0);
  g.time_label.text = clock_caption(input.clock, g.start_utc, g.end_utc);
  g.time_label.size = size_to_fit(g.time_label.text, font, g.width - 2 * margin);
  const double caption_width = text_width(g.time_label.text, g.time_label.size);
  bool two_foot_rows = false;
  if (!input.credit.empty()) {
    g.credit = text_at(margin, g.height - 6, 0.0);
    g.credit.text = input.credit;
    const double beside = g.width - 2 * margin - caption_width - 16;
    if (text_width(input.credit, font) > beside) {
      two_foot_rows = true;
      g.credit.size = size_to_fit(input.credit, font, g.width - 2 * margin);
      g.time_label.y -= 14;
    }
  }
  g.bottom = g.height - 50 - (two_foot_rows ? 14 : 0);
  if (g.bottom < g.top + 40) g.bottom = g.top + 40;  // a picture too low for all: the plot kept

  g.units_label = text_at(margin, g.top - 9, 0.0);
  g.units_label.text = input.units;

  Placer placer;
  placer.take(g.title);
  for (const auto& i : g.legend) placer.take(i.label);
  for (const auto& i : g.legend) placer.taken.push_back({i.x, i.y - 5, i.x + swatch, i.y + 5});
  placer.take(g.units_label);
  placer.take(g.time_label);
  placer.take(g.credit);

  for (double v : tick_values) {
    GraphTick t{y_of(g, v), v, text_at(g.left - 6, y_of(g, v) + 4, 1.0), false};
    t.label.text = value_text(v);
    placer.take(t.label);
    g.value_ticks.push_back(t);
  }

  // Time ticks on the clock: every day's 00:00 (major) and every 3, 6 or 12 hours between,
  // as the span asks, fewer where their labels would not keep clear of one another; none
  // between the days where even 12 hours' would not.
  const double span_hours = (g.end_utc - g.start_utc) / 3600.0;
  const double pixels_an_hour = (g.right - g.left) / span_hours;
  const double hour_label_width = text_width("00:00", font) + 8;
  int every = span_hours <= 36 ? 3 : span_hours <= 96 ? 6 : span_hours <= 240 ? 12 : 0;
  while (every != 0 && every * pixels_an_hour < hour_label_width)
    every = every < 12 ? every * 2 : 0;
  const TextBox picture{0, 0, g.width, g.height};
  // Every half hour of UTC is tried, so that the ticks fall on the clock's whole hours also
  // where its offset changes or is not whole hours.
  std::vector<double> midnights;
  for (double t = std::ceil(g.start_utc / 1800.0) * 1800.0; t <= g.end_utc + 1e-6; t += 1800.0) {
    const ClockTime c = clock_time(input.clock, t);
    if (c.minute != 0) continue;
    const bool major = c.hour == 0;
    if (!major && (every == 0 || c.hour % every != 0)) continue;
    if (major) midnights.push_back(t);
    GraphTick tick{x_of(g, t), t, {}, major};
    if (!major) {
      tick.label = placer.place(hour_minute_text(c), {text_at(tick.position, g.bottom + 16, 0.5)},
                                picture, false);
    } else {
      tick.label = text_at(tick.position, g.bottom + 16, 0.5);
    }
    g.time_ticks.push_back(tick);
  }

  // The days' names, in the middle of each day's part of the plot: as long as every whole
  // day's room allows ("Mon 10 Jun", "Mon 10", "10"); a part of a day too narrow for its name
  // has none, and names that would touch are left out in turn.
  std::vector<double> day_starts{g.start_utc};
  for (double m : midnights)
    if (m > g.start_utc + 1.0) day_starts.push_back(m);
  const double day_room = 24.0 * pixels_an_hour - 8.0;
  const auto day_name = [&](double utc, int form) {
    const ClockTime c = clock_time(input.clock, utc + 60.0);
    const std::string full = short_date_text(c);  // "Mon 10 Jun"
    if (form == 0) return full;
    if (form == 1) return full.substr(0, full.rfind(' '));
    return std::to_string(c.day);
  };
  int form = 0;
  for (; form < 2; ++form) {
    double widest = 0;
    for (double d : day_starts) widest = std::max(widest, text_width(day_name(d, form), font));
    if (widest <= day_room) break;
  }
  for (std::size_t i = 0; i < day_starts.size(); ++i) {
    const double a = day_starts[i];
    const double b = i + 1 < day_starts.size() ? day_starts[i + 1] : g.end_utc;
    if (b <= a) continue;
    const double x0 = x_of(g, a), x1 = x_of(g, b);
    const bool whole = b - a >= 20 * 3600.0;
    const TextBox area = whole ? picture : TextBox{x0, 0, x1, g.height};
    g.days.push_back(
        {a, placer.place(day_name(a, form), {text_at(0.5 * (x0 + x1), g.bottom + 30, 0.5)}, area,
                         false)});
  }

  g.nights = bands_of(g, input.nights);
  g.twilights = bands_of(g, input.twilights);
  g.windows = bands_of(g, input.windows);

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
  placer.curve = &g.curve;

  // The dots first, so that no label covers one; then the labels, the lines' before the
  // marks', the highs and lows before the slacks.
  for (const auto& e : input.extremes) {
    if (e.utc_seconds < g.start_utc || e.utc_seconds > g.end_utc) continue;
    GraphMark m;
    m.kind = input.current ? (e.maximum ? MarkKind::flood : MarkKind::ebb)
                           : (e.maximum ? MarkKind::high : MarkKind::low);
    m.utc_seconds = e.utc_seconds;
    m.value = e.value;
    m.x = x_of(g, e.utc_seconds);
    m.y = y_of(g, e.value);
    m.label.text = hour_minute_text(clock_time(input.clock, e.utc_seconds)) + " " +
                   value_text(e.value) + " " + input.units;
    g.marks.push_back(m);
  }
  for (double s : input.slacks_utc) {
    if (s < g.start_utc || s > g.end_utc) continue;
    GraphMark m{MarkKind::slack, s, 0.0, x_of(g, s), y_of(g, 0.0), {}};
    m.label.text = hour_minute_text(clock_time(input.clock, s));
    g.marks.push_back(m);
  }
  const double r = graph_style::mark_radius;
  for (const auto& m : g.marks) placer.taken.push_back({m.x - r, m.y - r, m.x + r, m.y + r});

  const TextBox plot{g.left + 1, g.top + 1, g.right - 1, g.bottom - 1};
  g.lines.push_back({"zero", 0.0, y_of(g, 0.0), {}});
  for (double level : input.thresholds) g.lines.push_back({"threshold", level, y_of(g, level), {}});
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    GraphLine& l = g.lines[i];
    const std::string words =
        i == 0 ? (input.current ? "slack" : "datum 0") : value_text(l.value) + " " + input.units;
    l.label = placer.place(words,
                           {text_at(g.right - 4, l.y - 4, 1.0), text_at(g.right - 4, l.y + 13, 1.0),
                            text_at(g.left + 4, l.y - 4, 0.0), text_at(g.left + 4, l.y + 13, 0.0)},
                           plot, true);
  }

  const auto mark_candidates = [&](const GraphMark& m) {
    const double w = text_width(m.label.text, font);
    std::vector<double> rows;
    if (m.kind == MarkKind::slack) {
      rows = {m.y + 14, m.y - 7, m.y + 27, m.y - 20};
    } else if (m.kind == MarkKind::high || m.kind == MarkKind::flood) {
      rows = {m.y - 9, m.y - 22};
    } else {
      rows = {m.y + 17, m.y + 30};
    }
    std::vector<GraphText> c;
    for (double y : rows)
      for (double dx : {0.0, -0.5 * w - 2, 0.5 * w + 2, -w, w})
        c.push_back(text_at(m.x + dx, y, 0.5));
    return c;
  };
  for (int slacks = 0; slacks < 2; ++slacks) {
    for (auto& m : g.marks) {
      if ((m.kind == MarkKind::slack) != (slacks == 1)) continue;
      m.label = placer.place(m.label.text, mark_candidates(m), plot, true);
    }
  }

  for (const auto& p : input.phases) {
    if (p.utc_seconds < g.start_utc || p.utc_seconds > g.end_utc) continue;
    GraphPhase phase{p.phase, p.utc_seconds, x_of(g, p.utc_seconds), g.top - 13.0, {}};
    const double pr = graph_style::phase_radius;
    placer.taken.push_back({phase.x - pr, phase.y - pr, phase.x + pr, phase.y + pr});
    const std::string words =
        phase_words(p.phase) + " " + hour_minute_text(clock_time(input.clock, p.utc_seconds));
    phase.label = placer.place(
        words,
        {text_at(phase.x + pr + 3, phase.y + 4, 0.0), text_at(phase.x - pr - 3, phase.y + 4, 1.0)},
        TextBox{0, g.top - 24, g.width, g.top - 2}, false);
    g.phases.push_back(phase);
  }
  return g;
}
