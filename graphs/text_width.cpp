#include "graphs/text_width.h"

#include <memory>

#include "graphs/cairo_library.h"

namespace {

// One cairo context on a tiny surface, kept for the program's life, used only to measure.
cairo_t* measuring_context() {
  static const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context = [] {
    cairo_surface_t* surface = cairo().image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo().create(surface);
    cairo().surface_destroy(surface);  // the context keeps its own reference
    // Sizes as the font's outlines give them, not rounded to whole pixels, as an SVG viewer
    // at any scale lays them out.
    cairo_font_options_t* options = cairo().font_options_create();
    cairo().font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo().font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo().set_font_options(cr, options);
    cairo().font_options_destroy(options);
    return std::unique_ptr<cairo_t, void (*)(cairo_t*)>(cr, cairo().destroy);
  }();
  return context.get();
}

void select_font(cairo_t* cr, double size_px, bool bold) {
  cairo().select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo().set_font_size(cr, size_px);
}

}  // namespace

double text_width(const std::string& text, double size_px, bool bold) {
  cairo_t* cr = measuring_context();
  select_font(cr, size_px, bold);
  cairo_text_extents_t extents;
  cairo().text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

TextBox text_box(const std::string& text, double x, double y, double anchor, double size_px,
                 bool bold) {
  cairo_t* cr = measuring_context();
  select_font(cr, size_px, bold);
  cairo_font_extents_t font;
  cairo().font_extents(cr, &font);
  const double w = text_width(text, size_px, bold);
  const double x0 = x - anchor * w;
  return {x0, y - font.ascent, x0 + w, y + font.descent};
}

bool boxes_overlap(const TextBox& a, const TextBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
