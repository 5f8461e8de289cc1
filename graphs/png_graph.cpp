/*
 * Paints a laid-out graph onto an in-memory cairo image and encodes it as PNG bytes in the
 * caller's string. Positions come ready from the geometry, so the code mainly picks colours,
 * widths and paint order: later shapes cover earlier ones, from the background and bands through
 * grid, curve and marks to the legend and titles. Source colour, line width, dashes and current
 * path live in one shared context, so a step can affect those after it. The text and band helpers
 * draw in the colour their caller set last.
 */
#include "graphs/png_graph.h"

#include <cmath>
#include <memory>

#include "graphs/cairo_library.h"
#include "graphs/graph_style.h"

namespace {

void set_colour(cairo_t* cr, const Rgb& c) { cairo().set_source_rgb(cr, c.r, c.g, c.b); }

// Text anchored at its start, middle or end on its baseline, as SVG's text-anchor places it.
void draw_text(cairo_t* cr, const GraphText& t) {
  if (t.text.empty()) return;
  cairo().select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo().set_font_size(cr, t.size);
  cairo_text_extents_t extents;
  cairo().text_extents(cr, t.text.c_str(), &extents);
  cairo().new_path(cr);
  // The start moves left by the anchor's share of the advance: with x 100 and an advance of 40,
  // anchor 0 starts at 100, 0.5 at 80 and 1 at 60.
  cairo().move_to(cr, t.x - t.anchor * extents.x_advance, t.y);
  cairo().show_text(cr, t.text.c_str());
  // Showing text leaves a current point at its end, and a following arc would be joined to it by a
  // line.
  cairo().new_path(cr);
}

// Gathers the bands in one path and fills it once, so a translucent colour isn't laid twice where
// two bands overlap. With no bands the empty path draws nothing.
void fill_bands(cairo_t* cr, const GraphGeometry& g, const std::vector<GraphBand>& bands) {
  for (const auto& n : bands) cairo().rectangle(cr, n.x0, g.top, n.x1 - n.x0, g.bottom - g.top);
  cairo().fill(cr);
}

// A legend entry's swatch, as the SVG draws it.
void draw_swatch(cairo_t* cr, const GraphLegendItem& i) {
  using namespace graph_style;
  const std::string& k = i.kind;
  cairo().new_path(cr);
  if (k == "high" || k == "low" || k == "flood" || k == "ebb" || k == "slack") {
    const MarkKind kind = k == "high"    ? MarkKind::high
                          : k == "low"   ? MarkKind::low
                          : k == "flood" ? MarkKind::flood
                          : k == "ebb"   ? MarkKind::ebb
                                         : MarkKind::slack;
    set_colour(cr, mark_colour(kind));
    cairo().arc(cr, i.x + 6, i.y, mark_radius, 0, 2 * M_PI);
    cairo().fill(cr);
    return;
  }
  if (k == "curve" || k == "readings" || k == "residual") {
    set_colour(cr, k == "curve" ? curve : overlay_colour(k));
    cairo().set_line_width(cr, 3.0);
    cairo().move_to(cr, i.x, i.y);
    cairo().line_to(cr, i.x + 12, i.y);
    cairo().stroke(cr);
    return;
  }
  if (k == "threshold") {
    set_colour(cr, threshold);
    cairo().set_line_width(cr, 1.2);
    const double dashes[] = {4.0, 2.0};
    cairo().set_dash(cr, dashes, 2, 0.0);
    cairo().move_to(cr, i.x, i.y);
    cairo().line_to(cr, i.x + 12, i.y);
    cairo().stroke(cr);
    // Dashes stay set in the context, so they are cleared before the next swatch's line or
    // outline.
    cairo().set_dash(cr, nullptr, 0, 0.0);
    return;
  }
  if (k == "window") {
    cairo().set_source_rgba(cr, window.r, window.g, window.b, window_opacity);
  } else {
    set_colour(cr, k == "night" ? night : twilight);
  }
  cairo().rectangle(cr, i.x, i.y - 5, 12, 10);
  // Keeps the rectangle's path after filling so that the stroke below can outline the same shape.
  cairo().fill_preserve(cr);
  set_colour(cr, grid);
  cairo().set_line_width(cr, 1.0);
  cairo().stroke(cr);
}

}  // namespace

bool png_graph(const GraphGeometry& g, std::string& png, std::string& error) {
  using namespace graph_style;
  const auto surface_deleter = [](cairo_surface_t* s) { cairo().surface_destroy(s); };
  const auto context_deleter = [](cairo_t* c) { cairo().destroy(c); };
  // A geometry unit is one pixel, and fractional sizes go to the nearest whole one. If the surface
  // can't be made, cairo returns one in an error state: drawing on it does nothing, and the final
  // write reports the reason.
  std::unique_ptr<cairo_surface_t, decltype(surface_deleter)> surface(
      cairo().image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(g.width)),
                                   static_cast<int>(std::lround(g.height))),
      surface_deleter);
  std::unique_ptr<cairo_t, decltype(context_deleter)> context(cairo().create(surface.get()),
                                                              context_deleter);
  cairo_t* cr = context.get();
  // The text's sizes as the geometry measured them (unrounded), so that it fits its place.
  cairo_font_options_t* options = cairo().font_options_create();
  cairo().font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo().font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo().set_font_options(cr, options);
  cairo().font_options_destroy(options);
  cairo().select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo().set_font_size(cr, font_size);

  set_colour(cr, background);
  cairo().paint(cr);
  // Twilights go under the nights and the translucent windows over both, so that a night still
  // shows through a window.
  set_colour(cr, twilight);
  fill_bands(cr, g, g.twilights);
  set_colour(cr, night);
  fill_bands(cr, g, g.nights);
  cairo().set_source_rgba(cr, window.r, window.g, window.b, window_opacity);
  fill_bands(cr, g, g.windows);

  cairo().set_line_width(cr, 1.0);
  for (const auto& t : g.value_ticks) {
    set_colour(cr, grid);
    cairo().move_to(cr, g.left, t.position);
    cairo().line_to(cr, g.right, t.position);
    cairo().stroke(cr);
    set_colour(cr, text);
    draw_text(cr, t.label);
  }
  for (const auto& t : g.time_ticks) {
    set_colour(cr, t.major ? axis : grid);
    cairo().move_to(cr, t.position, g.top);
    cairo().line_to(cr, t.position, g.bottom + (t.major ? 6 : 3));
    cairo().stroke(cr);
    set_colour(cr, text);
    draw_text(cr, t.label);
  }
  for (const auto& d : g.days) draw_text(cr, d.label);
  set_colour(cr, axis);
  cairo().rectangle(cr, g.left, g.top, g.right - g.left, g.bottom - g.top);
  cairo().stroke(cr);

  cairo().set_line_width(cr, 1.2);
  for (const auto& l : g.lines) {
    const bool zero_line = l.css_class == "zero";
    set_colour(cr, zero_line ? zero : threshold);
    const double dashes[] = {6.0, 4.0};
    // A dash count of 0 means a solid line, which sets the zero line apart from the dashed
    // thresholds.
    cairo().set_dash(cr, dashes, zero_line ? 0 : 2, 0.0);
    cairo().move_to(cr, g.left, l.y);
    cairo().line_to(cr, g.right, l.y);
    cairo().stroke(cr);
    cairo().set_dash(cr, nullptr, 0, 0.0);
    set_colour(cr, text);
    draw_text(cr, l.label);
  }

  for (const auto& o : g.overlays) {
    // The first point is read below, so an overlay without points has to be passed over.
    if (o.points.empty()) continue;
    cairo().new_path(cr);
    set_colour(cr, overlay_colour(o.css_class));
    cairo().set_line_width(cr, overlay_width);
    cairo().set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo().move_to(cr, o.points[0].first, o.points[0].second);
    for (const auto& [x, y] : o.points) cairo().line_to(cr, x, y);
    cairo().stroke(cr);
  }
  cairo().new_path(cr);
  if (!g.curve.empty()) {
    set_colour(cr, curve);
    cairo().set_line_width(cr, curve_width);
    cairo().set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo().move_to(cr, g.curve[0].first, g.curve[0].second);
    for (const auto& [x, y] : g.curve) cairo().line_to(cr, x, y);
    cairo().stroke(cr);
  }

  for (const auto& m : g.marks) {
    set_colour(cr, mark_colour(m.kind));
    cairo().new_path(cr);  // no line from the last label's end to the dot
    cairo().arc(cr, m.x, m.y, mark_radius, 0, 2 * M_PI);
    cairo().fill(cr);
    set_colour(cr, text);
    draw_text(cr, m.label);
  }
  for (const auto& p : g.phases) {
    cairo().set_line_width(cr, 1.0);
    cairo().new_path(cr);
    cairo().arc(cr, p.x, p.y, phase_radius, 0, 2 * M_PI);
    // The new moon's disc is dark and the others start white; the quarters then get one half
    // shaded, while a full moon stays white.
    if (p.phase == MoonPhase::new_moon) {
      set_colour(cr, moon);
    } else {
      cairo().set_source_rgb(cr, 1, 1, 1);
    }
    cairo().fill_preserve(cr);
    set_colour(cr, moon);
    cairo().stroke(cr);
    cairo().new_path(cr);
    if (p.phase == MoonPhase::first_quarter) {
      // Angles grow clockwise because y points down: pi/2 is the bottom, and the sweep to 3 pi/2
      // passes the left side. The fill closes the arc along the vertical diameter, leaving the
      // right half lit. The last quarter mirrors this.
      cairo().arc(cr, p.x, p.y, phase_radius, M_PI / 2, 3 * M_PI / 2);
      cairo().fill(cr);
    } else if (p.phase == MoonPhase::last_quarter) {
      cairo().arc(cr, p.x, p.y, phase_radius, -M_PI / 2, M_PI / 2);
      cairo().fill(cr);
    }
    set_colour(cr, text);
    draw_text(cr, p.label);
  }

  for (const auto& i : g.legend) {
    draw_swatch(cr, i);
    set_colour(cr, text);
    draw_text(cr, i.label);
  }
  set_colour(cr, text);
  draw_text(cr, g.units_label);
  draw_text(cr, g.time_label);
  draw_text(cr, g.credit);
  draw_text(cr, g.title);

  cairo().surface_flush(surface.get());
  // The file arrives in pieces that are appended, so old content would end up in front of the PNG.
  // After a failed write the string may hold part of a file.
  png.clear();
  const cairo_status_t status = cairo().surface_write_to_png_stream(
      surface.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo().status_to_string(status);
    return false;
  }
  return true;
}
