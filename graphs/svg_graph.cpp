#include "graphs/svg_graph.h"

#include <cmath>
#include <cstdio>

#include "graphs/graph_style.h"

std::string xml_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

std::string num(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

std::string utc_attribute(double utc_seconds) { return std::to_string(std::llround(utc_seconds)); }

std::string value_attribute(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

const char* mark_kind_name(MarkKind kind) {
  switch (kind) {
    case MarkKind::high:
      return "high";
    case MarkKind::low:
      return "low";
    case MarkKind::flood:
      return "flood";
    case MarkKind::ebb:
      return "ebb";
    case MarkKind::slack:
      return "slack";
  }
  return "";
}

std::string text_element(const std::string& css_class, double x, double y,
                         const std::string& anchor, const std::string& text,
                         const std::string& extra = {}) {
  return "<text class=\"" + css_class + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
         "\" text-anchor=\"" + anchor + "\"" + extra + ">" + xml_escaped(text) + "</text>\n";
}

}  // namespace

std::string svg_element(const GraphGeometry& g, const std::string& css_class) {
  using namespace graph_style;
  std::string s;
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + xml_escaped(css_class) +
       "\" width=\"" + num(g.width) + "\" height=\"" + num(g.height) + "\" viewBox=\"0 0 " +
       num(g.width) + " " + num(g.height) +
       "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + num(font_size) +
       "\" role=\"img\" data-start-utc=\"" + utc_attribute(g.start_utc) + "\" data-end-utc=\"" +
       utc_attribute(g.end_utc) + "\">\n";
  s += "<title>" + xml_escaped(g.title) + "</title>\n";
  s += "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" + num(g.width) + "\" height=\"" +
       num(g.height) + "\" fill=\"" + css_colour(background) + "\"/>\n";
  s += "<g class=\"nights\">\n";
  for (const auto& n : g.nights) {
    s += "<rect class=\"night\" data-start-utc=\"" + utc_attribute(n.start_utc) +
         "\" data-end-utc=\"" + utc_attribute(n.end_utc) + "\" x=\"" + num(n.x0) + "\" y=\"" +
         num(g.top) + "\" width=\"" + num(n.x1 - n.x0) + "\" height=\"" + num(g.bottom - g.top) +
         "\" fill=\"" + css_colour(night) + "\"/>\n";
  }
  s += "</g>\n<g class=\"axes\" stroke-width=\"1\">\n";
  for (const auto& t : g.value_ticks) {
    s += "<line class=\"value-tick\" data-value=\"" + value_attribute(t.at) + "\" x1=\"" +
         num(g.left) + "\" y1=\"" + num(t.position) + "\" x2=\"" + num(g.right) + "\" y2=\"" +
         num(t.position) + "\" stroke=\"" + css_colour(grid) + "\"/>\n";
    s += text_element("value-label", g.left - 6, t.position + 4, "end", t.label);
  }
  for (const auto& t : g.time_ticks) {
    s += "<line class=\"time-tick" + std::string(t.major ? " day" : "") + "\" data-utc=\"" +
         utc_attribute(t.at) + "\" x1=\"" + num(t.position) + "\" y1=\"" + num(g.top) + "\" x2=\"" +
         num(t.position) + "\" y2=\"" + num(g.bottom + (t.major ? 6 : 3)) + "\" stroke=\"" +
         css_colour(t.major ? axis : grid) + "\"/>\n";
    s += text_element(t.major ? "time-label day" : "time-label", t.position,
                      g.bottom + (t.major ? 30 : 16), "middle", t.label);
  }
  s += "<rect class=\"frame\" x=\"" + num(g.left) + "\" y=\"" + num(g.top) + "\" width=\"" +
       num(g.right - g.left) + "\" height=\"" + num(g.bottom - g.top) +
       "\" fill=\"none\" stroke=\"" + css_colour(axis) + "\"/>\n";
  s += "</g>\n";
  for (const auto& l : g.lines) {
    const bool zero_line = l.css_class == "zero";
    s += "<line class=\"" + l.css_class + "\" data-value=\"" + value_attribute(l.value) +
         "\" x1=\"" + num(g.left) + "\" y1=\"" + num(l.y) + "\" x2=\"" + num(g.right) + "\" y2=\"" +
         num(l.y) + "\" stroke=\"" + css_colour(zero_line ? zero : threshold) +
         "\" stroke-width=\"1.2\"" + (zero_line ? "" : " stroke-dasharray=\"6 4\"") + "/>\n";
    s += text_element(l.css_class + "-label", g.right - 4, l.y - 4, "end", l.label);
  }
  for (const auto& o : g.overlays) {
    s += "<polyline class=\"" + o.css_class + "\" fill=\"none\" stroke=\"" +
         css_colour(overlay_colour(o.css_class)) + "\" stroke-width=\"" + num(overlay_width) +
         "\" stroke-linejoin=\"round\" points=\"";
    for (std::size_t i = 0; i < o.points.size(); ++i) {
      if (i) s += ' ';
      s += num(o.points[i].first) + "," + num(o.points[i].second);
    }
    s += "\"/>\n";
  }
  if (!g.overlays.empty()) {
    // The legend: a short line of each curve's colour and its name, along the plot's top.
    double x = g.left + 8;
    auto entry = [&](const std::string& entry_class, const Rgb& colour, const std::string& label) {
      s += "<line class=\"legend " + entry_class + "\" x1=\"" + num(x) + "\" y1=\"" +
           num(g.top + 14) + "\" x2=\"" + num(x + 18) + "\" y2=\"" + num(g.top + 14) +
           "\" stroke=\"" + css_colour(colour) + "\" stroke-width=\"3\"/>\n";
      s += text_element("legend-label", x + 22, g.top + 18, "start", label);
      x += 40 + 7.0 * static_cast<double>(label.size());
    };
    entry("curve", curve, g.curve_label);
    for (const auto& o : g.overlays) entry(o.css_class, overlay_colour(o.css_class), o.label);
  }
  s += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + css_colour(curve) +
       "\" stroke-width=\"" + num(curve_width) + "\" stroke-linejoin=\"round\" points=\"";
  for (std::size_t i = 0; i < g.curve.size(); ++i) {
    if (i) s += ' ';
    s += num(g.curve[i].first) + "," + num(g.curve[i].second);
  }
  s += "\"/>\n<g class=\"marks\">\n";
  for (const auto& m : g.marks) {
    const std::string kind = mark_kind_name(m.kind);
    const std::string data = " data-kind=\"" + kind + "\" data-utc=\"" +
                             utc_attribute(m.utc_seconds) + "\" data-value=\"" +
                             value_attribute(m.value) + "\"";
    s += "<circle class=\"mark " + kind + "\"" + data + " cx=\"" + num(m.x) + "\" cy=\"" +
         num(m.y) + "\" r=\"" + num(mark_radius) + "\" fill=\"" + css_colour(mark_colour(m.kind)) +
         "\"/>\n";
    s += text_element("mark-label " + kind, m.label_x, m.label_y, "middle", m.label, data);
  }
  s += "</g>\n<g class=\"phases\">\n";
  for (const auto& p : g.phases) {
    const std::string words = phase_words(p.phase);
    std::string kind = words;
    for (auto& c : kind) c = c == ' ' ? '-' : c;
    const std::string data =
        " data-phase=\"" + kind + "\" data-utc=\"" + utc_attribute(p.utc_seconds) + "\"";
    const bool filled = p.phase == MoonPhase::new_moon;
    s += "<circle class=\"phase " + kind + "\"" + data + " cx=\"" + num(p.x) + "\" cy=\"" +
         num(p.y) + "\" r=\"" + num(phase_radius) + "\" fill=\"" +
         (filled ? css_colour(moon) : "#ffffff") + "\" stroke=\"" + css_colour(moon) + "\"/>\n";
    if (p.phase == MoonPhase::first_quarter || p.phase == MoonPhase::last_quarter) {
      // The lit half: the right one for the first quarter, the left for the last.
      const double side = p.phase == MoonPhase::first_quarter ? -1.0 : 1.0;
      s += "<path class=\"phase-shade\" d=\"M " + num(p.x) + " " + num(p.y - phase_radius) + " A " +
           num(phase_radius) + " " + num(phase_radius) + " 0 0 " + (side < 0 ? "0" : "1") + " " +
           num(p.x) + " " + num(p.y + phase_radius) + " Z\" fill=\"" + css_colour(moon) + "\"/>\n";
    }
    s += text_element("phase-label", p.x + phase_radius + 3, p.y + 4, "start", p.label, data);
  }
  s += "</g>\n";
  s += text_element("title", g.width / 2, 24, "middle", g.title,
                    " font-size=\"" + num(title_size) + "\" font-weight=\"bold\"");
  s += text_element("units-label", 8, g.top - 8, "start", g.units_label);
  s += text_element("clock-label", g.right, g.height - 6, "end", g.time_label);
  if (!g.credit.empty()) s += text_element("credit", 8, g.height - 6, "start", g.credit);
  s += "</svg>\n";
  return s;
}

std::string svg_document(const GraphGeometry& geometry) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg_element(geometry);
}
