/*
 * Writes a laid-out graph as SVG text by appending one element after another to a string. Document
 * order is paint order, so bands come first, then grid, lines, overlays, curve, marks, phases,
 * legend and the loose texts. Small helpers each return a finished piece, or an empty string when
 * there is nothing to show, and svg_element joins them inside groups it opens and closes by hand.
 * Many elements also carry their UTC seconds and values as data attributes, so the figures can be
 * read back without measuring positions.
 */
#include "graphs/svg_graph.h"

#include <cmath>
#include <cstdio>

#include "graphs/graph_style.h"

// Works in a single pass, so the ampersands it writes are not escaped again. Bytes of multi-byte
// UTF-8 characters match no case and pass through whole. Apostrophes are left alone, so an
// attribute holding the result must stand in double quotes.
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

// Two decimals are enough for a position: 12.3456 becomes 12.35, which keeps long point lists
// short.
std::string num(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

// Rounds to the nearest whole second, so 99.6 is written as 100.
std::string utc_attribute(double utc_seconds) { return std::to_string(std::llround(utc_seconds)); }

// Keeps four decimals, finer than the positions, because this is the data itself and not a place
// on the drawing.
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
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new kind is added without a name.
  return "";
}

// An empty text yields no element, so callers can append the result unconditionally. `extra` is
// pasted into the opening tag as it stands: it must begin with a space and be escaped already.
std::string text_element(const std::string& css_class, const GraphText& t,
                         const std::string& extra = {}) {
  if (t.text.empty()) return {};
  // Only exactly 0 and 1 select start and end; any other anchor, such as 0.5, becomes middle.
  const char* anchor = t.anchor == 0.0 ? "start" : t.anchor == 1.0 ? "end" : "middle";
  std::string style;
  // The root element sets the standard font size, which texts inherit, so only a differing size is
  // written out.
  if (t.size != graph_style::font_size) style += " font-size=\"" + num(t.size) + "\"";
  if (t.bold) style += " font-weight=\"bold\"";
  return "<text class=\"" + css_class + "\" x=\"" + num(t.x) + "\" y=\"" + num(t.y) +
         "\" text-anchor=\"" + anchor + "\"" + style + extra + ">" + xml_escaped(t.text) +
         "</text>\n";
}

// Each band spans the full height of the plot, from its start to its end in x. `extra` follows the
// same rule as in text_element, and the windows use it for their opacity.
std::string band_rects(const std::vector<GraphBand>& bands, const GraphGeometry& g,
                       const std::string& css_class, const Rgb& colour,
                       const std::string& extra = {}) {
  std::string s;
  for (const auto& n : bands) {
    s += "<rect class=\"" + css_class + "\" data-start-utc=\"" + utc_attribute(n.start_utc) +
         "\" data-end-utc=\"" + utc_attribute(n.end_utc) + "\" x=\"" + num(n.x0) + "\" y=\"" +
         num(g.top) + "\" width=\"" + num(n.x1 - n.x0) + "\" height=\"" + num(g.bottom - g.top) +
         "\" fill=\"" + css_colour(colour) + "\"" + extra + "/>\n";
  }
  return s;
}

// A legend entry's swatch: the mark's dot, the band's colour or the threshold's dashes.
std::string legend_swatch(const GraphLegendItem& i) {
  using namespace graph_style;
  const std::string k = i.kind;
  if (k == "high" || k == "low" || k == "flood" || k == "ebb" || k == "slack") {
    const MarkKind kind = k == "high"    ? MarkKind::high
                          : k == "low"   ? MarkKind::low
                          : k == "flood" ? MarkKind::flood
                          : k == "ebb"   ? MarkKind::ebb
                                         : MarkKind::slack;
    // The swatch is 12 wide, so adding 6 puts the dot in its middle, in line with the other
    // swatches.
    return "<circle cx=\"" + num(i.x + 6) + "\" cy=\"" + num(i.y) + "\" r=\"" + num(mark_radius) +
           "\" fill=\"" + css_colour(mark_colour(kind)) + "\"/>";
  }
  if (k == "curve" || k == "readings" || k == "residual") {
    return "<line class=\"legend " + k + "\" x1=\"" + num(i.x) + "\" y1=\"" + num(i.y) +
           "\" x2=\"" + num(i.x + 12) + "\" y2=\"" + num(i.y) + "\" stroke=\"" +
           css_colour(k == "curve" ? curve : overlay_colour(k)) + "\" stroke-width=\"3\"/>";
  }
  if (k == "threshold") {
    return "<line x1=\"" + num(i.x) + "\" y1=\"" + num(i.y) + "\" x2=\"" + num(i.x + 12) +
           "\" y2=\"" + num(i.y) + "\" stroke=\"" + css_colour(threshold) +
           "\" stroke-width=\"1.2\" stroke-dasharray=\"4 2\"/>";
  }
  const Rgb fill = k == "night" ? night : k == "twilight" ? twilight : window;
  // The box is 10 high and centred on the entry's y, hence the 5 subtracted. Only a window gets an
  // opacity, matching its translucent band in the plot.
  return "<rect x=\"" + num(i.x) + "\" y=\"" + num(i.y - 5) +
         "\" width=\"12\" height=\"10\" fill=\"" + css_colour(fill) + "\"" +
         (k == "window" ? " fill-opacity=\"" + num(window_opacity) + "\"" : std::string()) +
         " stroke=\"" + css_colour(grid) + "\"/>";
}

}  // namespace

std::string svg_element(const GraphGeometry& g, const std::string& css_class) {
  using namespace graph_style;
  std::string s;
  // The view box repeats the width and height, so one unit is one pixel at natural size, and the
  // drawing still scales as a whole if a page resizes it.
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + xml_escaped(css_class) +
       "\" width=\"" + num(g.width) + "\" height=\"" + num(g.height) + "\" viewBox=\"0 0 " +
       num(g.width) + " " + num(g.height) +
       "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + num(font_size) +
       "\" role=\"img\" data-start-utc=\"" + utc_attribute(g.start_utc) + "\" data-end-utc=\"" +
       utc_attribute(g.end_utc) + "\">\n";
  // This title names the image for browsers and screen readers and isn't painted; the visible one
  // is written near the end.
  s += "<title>" + xml_escaped(g.title.text) + "</title>\n";
  s += "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" + num(g.width) + "\" height=\"" +
       num(g.height) + "\" fill=\"" + css_colour(background) + "\"/>\n";
  s += "<g class=\"nights\">\n" + band_rects(g.twilights, g, "twilight", twilight) +
       band_rects(g.nights, g, "night", night) + "</g>\n";
  // The string that ends the windows also opens the axes group, whose stroke width the ticks and
  // the frame inherit. The group is closed after the frame, and moving either part alone would
  // unbalance the document.
  s += "<g class=\"windows\">\n" +
       band_rects(g.windows, g, "window", window, " fill-opacity=\"" + num(window_opacity) + "\"") +
       "</g>\n<g class=\"axes\" stroke-width=\"1\">\n";
  for (const auto& t : g.value_ticks) {
    s += "<line class=\"value-tick\" data-value=\"" + value_attribute(t.at) + "\" x1=\"" +
         num(g.left) + "\" y1=\"" + num(t.position) + "\" x2=\"" + num(g.right) + "\" y2=\"" +
         num(t.position) + "\" stroke=\"" + css_colour(grid) + "\"/>\n";
    s += text_element("value-label", t.label);
  }
  for (const auto& t : g.time_ticks) {
    // A major tick gets the extra class, the axis colour and a tail of 6 below the frame instead
    // of 3.
    s += "<line class=\"time-tick" + std::string(t.major ? " day" : "") + "\" data-utc=\"" +
         utc_attribute(t.at) + "\" x1=\"" + num(t.position) + "\" y1=\"" + num(g.top) + "\" x2=\"" +
         num(t.position) + "\" y2=\"" + num(g.bottom + (t.major ? 6 : 3)) + "\" stroke=\"" +
         css_colour(t.major ? axis : grid) + "\"/>\n";
    s += text_element("time-label", t.label, " data-utc=\"" + utc_attribute(t.at) + "\"");
  }
  for (const auto& d : g.days)
    s +=
        text_element("time-label day", d.label, " data-utc=\"" + utc_attribute(d.start_utc) + "\"");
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
    // The label's class derives from the line's, so a line of class zero has a label of class
    // zero-label.
    s += text_element(l.css_class + "-label", l.label);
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
  // Written even when the curve has no points; the empty list then draws nothing.
  s += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + css_colour(curve) +
       "\" stroke-width=\"" + num(curve_width) + "\" stroke-linejoin=\"round\" points=\"";
  for (std::size_t i = 0; i < g.curve.size(); ++i) {
    if (i) s += ' ';
    s += num(g.curve[i].first) + "," + num(g.curve[i].second);
  }
  s += "\"/>\n<g class=\"marks\">\n";
  for (const auto& m : g.marks) {
    const std::string kind = mark_kind_name(m.kind);
    // The dot and its label share these attributes, so either one leads to the event's kind, time
    // and value.
    const std::string data = " data-kind=\"" + kind + "\" data-utc=\"" +
                             utc_attribute(m.utc_seconds) + "\" data-value=\"" +
                             value_attribute(m.value) + "\"";
    s += "<circle class=\"mark " + kind + "\"" + data + " cx=\"" + num(m.x) + "\" cy=\"" +
         num(m.y) + "\" r=\"" + num(mark_radius) + "\" fill=\"" + css_colour(mark_colour(m.kind)) +
         "\"/>\n";
    s += text_element("mark-label " + kind, m.label, data);
  }
  s += "</g>\n<g class=\"phases\">\n";
  for (const auto& p : g.phases) {
    const std::string words = phase_words(p.phase);
    std::string kind = words;
    // A space would split the name into two classes, so "first quarter" becomes "first-quarter".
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
      // The arc runs from the top of the disc to its bottom. Sweep flag 0 takes it round the left
      // side and 1 round the right, and the closing line follows the vertical diameter. This
      // paints the dark half, so the first quarter is shaded on the left.
      s += "<path class=\"phase-shade\" d=\"M " + num(p.x) + " " + num(p.y - phase_radius) + " A " +
           num(phase_radius) + " " + num(phase_radius) + " 0 0 " + (side < 0 ? "0" : "1") + " " +
           num(p.x) + " " + num(p.y + phase_radius) + " Z\" fill=\"" + css_colour(moon) + "\"/>\n";
    }
    s += text_element("phase-label", p.label, data);
  }
  s += "</g>\n";
  s += "<g class=\"legend\">\n";
  for (const auto& i : g.legend) {
    s += "<g class=\"legend-item\" data-kind=\"" + i.kind + "\">" + legend_swatch(i) +
         text_element("legend-label", i.label) + "</g>\n";
  }
  s += "</g>\n";
  s += text_element("title", g.title);
  s += text_element("units-label", g.units_label);
  s += text_element("clock-label", g.time_label);
  s += text_element("credit", g.credit);
  s += "</svg>\n";
  return s;
}

// The XML declaration has to be the very first thing in a standalone file, so it is added here and
// not in svg_element, whose result can then be placed inside an HTML page. It declares UTF-8, so
// the geometry's texts must be in that encoding.
std::string svg_document(const GraphGeometry& geometry) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg_element(geometry);
}
