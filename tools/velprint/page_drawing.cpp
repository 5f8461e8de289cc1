#include "tools/velprint/page_drawing.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "tools/velprint/cell_shapes.h"

namespace {

// Proportions of the drawn lines, as fractions of the cell width: a single line's weight,
// and half the distance between the centres of the two lines of a double line.
inline constexpr double stroke_weight_fraction = 0.12;
inline constexpr double twin_offset_fraction = 0.16;
// Shapes reach this far (points) past their cell so that the shapes of neighbouring cells
// overlap: cells that merely touched would show a faint anti-aliased seam between them.
inline constexpr double seam_overlap_pt = 0.1;

struct Cell {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

void add_box(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
}

bool has_twin(Stroke a, Stroke b) { return a == Stroke::twin || b == Stroke::twin; }
bool has_any(Stroke a, Stroke b) { return a != Stroke::none || b != Stroke::none; }

// Each arm runs from its edge of the cell to just past the centre, so that the arms of
// one character join without a notch and an arm meets the neighbour's arm at the edge.
void add_box_arms(cairo_t* cr, const Cell& cell, const BoxArms& arms) {
  const double cx = cell.x + cell.width / 2;
  const double cy = cell.y + cell.height / 2;
  const double half = cell.width * stroke_weight_fraction / 2;
  const double gap = cell.width * twin_offset_fraction;
  const double left = cell.x - seam_overlap_pt;
  const double right = cell.x + cell.width + seam_overlap_pt;
  const double top = cell.y - seam_overlap_pt;
  const double bottom = cell.y + cell.height + seam_overlap_pt;
  // How far past the centre an arm reaches: to the far side of the crossing lines.
  const double vertical_reach = half + (has_twin(arms.left, arms.right) ? gap : 0);
  const double horizontal_reach = half + (has_twin(arms.up, arms.down) ? gap : 0);
  const bool crossed_vertically = has_any(arms.left, arms.right);
  const bool crossed_horizontally = has_any(arms.up, arms.down);

  auto offsets = [gap](Stroke stroke) {
    return stroke == Stroke::twin ? std::vector<double>{-gap, gap} : std::vector<double>{0.0};
  };
  if (arms.up != Stroke::none) {
    const double end = crossed_vertically ? cy + vertical_reach : cy;
    for (double dx : offsets(arms.up)) add_box(cr, cx + dx - half, top, cx + dx + half, end);
  }
  if (arms.down != Stroke::none) {
    const double start = crossed_vertically ? cy - vertical_reach : cy;
    for (double dx : offsets(arms.down)) add_box(cr, cx + dx - half, start, cx + dx + half, bottom);
  }
  if (arms.left != Stroke::none) {
    const double end = crossed_horizontally ? cx + horizontal_reach : cx;
    for (double dy : offsets(arms.left)) add_box(cr, left, cy + dy - half, end, cy + dy + half);
  }
  if (arms.right != Stroke::none) {
    const double start = crossed_horizontally ? cx - horizontal_reach : cx;
    for (double dy : offsets(arms.right)) add_box(cr, start, cy + dy - half, right, cy + dy + half);
  }
}

void add_block(cairo_t* cr, const Cell& cell, BlockShape shape) {
  const double left = cell.x - seam_overlap_pt;
  const double right = cell.x + cell.width + seam_overlap_pt;
  const double top = cell.y - seam_overlap_pt;
  const double bottom = cell.y + cell.height + seam_overlap_pt;
  const double middle_x = cell.x + cell.width / 2;
  const double middle_y = cell.y + cell.height / 2;
  switch (shape) {
    case BlockShape::full:
      add_box(cr, left, top, right, bottom);
      return;
    case BlockShape::upper_half:
      add_box(cr, left, top, right, middle_y + seam_overlap_pt);
      return;
    case BlockShape::lower_half:
      add_box(cr, left, middle_y - seam_overlap_pt, right, bottom);
      return;
    case BlockShape::left_half:
      add_box(cr, left, top, middle_x + seam_overlap_pt, bottom);
      return;
    case BlockShape::right_half:
      add_box(cr, middle_x - seam_overlap_pt, top, right, bottom);
      return;
  }
}

bool is_geometry(uint8_t byte) { return box_arms(byte) || block_shape(byte); }

// The printer font scaled so that one advance is one cell, with its glyph for each byte.
struct GlyphSet {
  std::array<unsigned long, 256> index{};
  std::array<bool, 256> present{};
  double baseline_offset_pt = 0;  // from the top of a cell
};

// The font on `cr`, scaled so that one advance is `cell_width_pt`.
void set_cell_font(cairo_t* cr, cairo_font_face_t* font, double cell_width_pt) {
  cairo_set_font_face(cr, font);
  cairo_font_options_t* options = cairo_font_options_create();
  // Unhinted metrics: advances scale exactly, so a line's glyphs stay on the cell grid.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  constexpr double probe_size = 100.0;
  cairo_set_font_size(cr, probe_size);
  cairo_text_extents_t probe;
  cairo_text_extents(cr, "M", &probe);
  const double advance_per_point = probe.x_advance > 0 ? probe.x_advance / probe_size : 0.6;
  cairo_set_font_size(cr, cell_width_pt / advance_per_point);
}

GlyphSet prepare_font(cairo_t* cr, cairo_font_face_t* font, const PageLayout& layout) {
  set_cell_font(cr, font, layout.cell_width_pt);
  GlyphSet set;
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  set.baseline_offset_pt =
      (layout.cell_height_pt - (extents.ascent + extents.descent)) / 2 + extents.ascent;

  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  for (int byte = 33; byte < 256; ++byte) {
    if (is_geometry(static_cast<uint8_t>(byte))) continue;
    const std::string utf8 = cp437_to_utf8(std::string(1, static_cast<char>(byte)));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
      set.index[byte] = glyphs[0].index;
      set.present[byte] = true;
    }
    cairo_glyph_free(glyphs);
  }
  return set;
}

// One line's characters as glyphs placed on the cell grid, with their text attached so
// that the PDF's text can be searched and copied.
void show_line_text(cairo_t* cr, const std::string& line, double top_pt, const PageLayout& layout,
                    const GlyphSet& glyph_set) {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  for (std::size_t column = 0; column < line.size(); ++column) {
    const auto byte = static_cast<uint8_t>(line[column]);
    if (byte == ' ' || !glyph_set.present[byte]) continue;
    const std::string character = cp437_to_utf8(line.substr(column, 1));
    glyphs.push_back({glyph_set.index[byte],
                      layout.left_pt + static_cast<double>(column) * layout.cell_width_pt,
                      top_pt + glyph_set.baseline_offset_pt});
    clusters.push_back({static_cast<int>(character.size()), 1});
    utf8 += character;
  }
  if (glyphs.empty()) return;
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(),
                         static_cast<int>(clusters.size()),
                         static_cast<cairo_text_cluster_flags_t>(0));
}

}  // namespace

double glyph_box_lines(cairo_t* cr, cairo_font_face_t* font) {
  // The printer's own cell, 1/10 by 1/6 inch: the ratio does not depend on the size.
  constexpr double cell_width_pt = 7.2;
  constexpr double cell_height_pt = 12.0;
  cairo_save(cr);
  set_cell_font(cr, font, cell_width_pt);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  cairo_restore(cr);
  return (extents.ascent + extents.descent) / cell_height_pt;
}

void draw_page(cairo_t* cr, const PrintedPage& page, const PageLayout& layout,
               cairo_font_face_t* font) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const GlyphSet glyph_set = prepare_font(cr, font, layout);

  cairo_new_path(cr);
  for (std::size_t row = 0; row < page.lines.size(); ++row) {
    const std::string& line = page.lines[row];
    const double top_pt = layout.top_pt + static_cast<double>(row) * layout.cell_height_pt;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const auto byte = static_cast<uint8_t>(line[column]);
      const Cell cell{layout.left_pt + static_cast<double>(column) * layout.cell_width_pt, top_pt,
                      layout.cell_width_pt, layout.cell_height_pt};
      if (auto arms = box_arms(byte)) add_box_arms(cr, cell, *arms);
      if (auto shape = block_shape(byte)) add_block(cr, cell, *shape);
    }
  }
  // All shapes of the page in one fill: where they overlap, the union is painted once.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);

  for (std::size_t row = 0; row < page.lines.size(); ++row) {
    show_line_text(cr, page.lines[row],
                   layout.top_pt + static_cast<double>(row) * layout.cell_height_pt, layout,
                   glyph_set);
  }
  cairo_restore(cr);
}
