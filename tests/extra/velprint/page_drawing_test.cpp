// The drawing of a printed page, looked at pixel by pixel: the plot's half blocks meet
// edge to edge so the curve runs on across lines, the frame is closed, a grid line is
// straight and unbroken; and the box-drawing arms agree with the glyphs of the font.
#include "tools/velprint/page_drawing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "tools/velprint/cell_shapes.h"
#include "tools/velprint/printer_font.h"

namespace {

// A page drawn on white pixels; one pixel per point. Cell sizes and the origin are not
// whole pixels, so that shapes meet inside pixels, where seams would show.
class DrawnPage {
 public:
  DrawnPage(const std::vector<std::string>& utf8_lines, PageLayout layout) : layout_(layout) {
    PrintedPage page;
    for (const std::string& line : utf8_lines) page.lines.push_back(utf8_to_cp437(line));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_font_face_t* font = create_printer_font();
    draw_page(cr, page, layout_, font);
    cairo_font_face_destroy(font);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~DrawnPage() { cairo_surface_destroy(surface_); }
  DrawnPage(const DrawnPage&) = delete;
  DrawnPage& operator=(const DrawnPage&) = delete;

  // Grey level 0 (black) to 255 (white) of a pixel.
  int grey(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    uint32_t pixel;
    std::copy_n(data + y * stride + 4 * x, 4, reinterpret_cast<unsigned char*>(&pixel));
    return static_cast<int>(pixel & 0xFF);
  }
  // The darkest pixel within `reach` pixels across a line, at a point along it.
  int darkest_across_horizontal(int x, double y, int reach = 2) const {
    int darkest = 255;
    for (int dy = -reach; dy <= reach; ++dy)
      darkest = std::min(darkest, grey(x, static_cast<int>(y) + dy));
    return darkest;
  }
  int darkest_across_vertical(double x, int y, int reach = 2) const {
    int darkest = 255;
    for (int dx = -reach; dx <= reach; ++dx)
      darkest = std::min(darkest, grey(static_cast<int>(x) + dx, y));
    return darkest;
  }
  double centre_x(int column) const {
    return layout_.left_pt + (column + 0.5) * layout_.cell_width_pt;
  }
  double centre_y(int row) const { return layout_.top_pt + (row + 0.5) * layout_.cell_height_pt; }
  double cell_left(int column) const { return layout_.left_pt + column * layout_.cell_width_pt; }
  double cell_top(int row) const { return layout_.top_pt + row * layout_.cell_height_pt; }

 private:
  static constexpr int width_ = 300;
  static constexpr int height_ = 200;
  PageLayout layout_;
  cairo_surface_t* surface_ = nullptr;
};

PageLayout odd_layout() {
  PageLayout layout;
  layout.left_pt = 10.4;
  layout.top_pt = 8.7;
  layout.cell_width_pt = 11.3;
  layout.cell_height_pt = 19.7;
  return layout;
}

constexpr int ink = 100;   // a line's darkest pixel is at least this dark
constexpr int solid = 30;  // inside a filled area

// A small plot: frame, zero line, a grid line, and samples in half blocks.
const std::vector<std::string> plot = {
    "┌────┬────┐", "│▄   │  ▀▀│", "│▀   │   █│", "├────┼────┤", "│    │▀▄  │", "└────┴────┘",
};

TEST(PageDrawing, FrameIsClosedAndGridLinesUnbroken) {
  const DrawnPage page(plot, odd_layout());
  // The frame's four sides, and the zero line and grid line, pixel by pixel along their
  // centres from corner to corner.
  for (int row : {0, 3, 5}) {
    for (int x = static_cast<int>(page.centre_x(0)); x <= static_cast<int>(page.centre_x(10));
         ++x) {
      ASSERT_LE(page.darkest_across_horizontal(x, page.centre_y(row)), ink)
          << "gap in line " << row << " at x " << x;
    }
  }
  for (int column : {0, 5, 10}) {
    for (int y = static_cast<int>(page.centre_y(0)); y <= static_cast<int>(page.centre_y(5)); ++y) {
      ASSERT_LE(page.darkest_across_vertical(page.centre_x(column), y), ink)
          << "gap in column " << column << " at y " << y;
    }
  }
}

TEST(PageDrawing, GridLineIsStraight) {
  const DrawnPage page(plot, odd_layout());
  // The same pixel rows are dark at every point of the grid line, across cell edges too.
  auto dark_rows_at = [&page](int x) {
    std::vector<int> rows;
    for (int y = static_cast<int>(page.cell_top(3)) + 2; y < static_cast<int>(page.cell_top(4)) - 2;
         ++y) {
      if (page.grey(x, y) <= ink) rows.push_back(y);
    }
    return rows;
  };
  const std::vector<int> first = dark_rows_at(static_cast<int>(page.centre_x(1)));
  ASSERT_FALSE(first.empty());
  for (int column = 1; column <= 9; ++column) {
    if (column == 5) continue;  // the crossing with the zero line
    for (double at :
         {page.cell_left(column) + 1, page.centre_x(column), page.cell_left(column + 1) - 0.5}) {
      EXPECT_EQ(dark_rows_at(static_cast<int>(at)), first) << "column " << column << " at x " << at;
    }
  }
}

TEST(PageDrawing, HalfBlocksMeetEdgeToEdge) {
  const DrawnPage page(plot, odd_layout());
  const int x = static_cast<int>(page.centre_x(1));
  // ▄ on line 1 and ▀ on line 2 in one column: one unbroken mark across the line boundary...
  for (int y = static_cast<int>(page.centre_y(1)) + 1; y < static_cast<int>(page.centre_y(2));
       ++y) {
    ASSERT_LE(page.grey(x, y), solid) << "the curve breaks at y " << y;
  }
  // ...with nothing above it in the upper half of line 1 or below it in the lower half of line 2.
  EXPECT_EQ(page.grey(x, static_cast<int>(page.cell_top(1)) + 2), 255);
  EXPECT_EQ(page.grey(x, static_cast<int>(page.cell_top(3)) - 2), 255);
  // Two ▀ side by side: no seam where the cells meet.
  const int edge = static_cast<int>(page.cell_left(9));
  const int y = static_cast<int>(page.cell_top(1) + (page.centre_y(1) - page.cell_top(1)) / 2);
  for (int dx = -1; dx <= 1; ++dx)
    EXPECT_LE(page.grey(edge + dx, y), solid) << "seam at x " << edge + dx;
  // █ fills its cell from edge to edge.
  for (int y2 = static_cast<int>(page.cell_top(2)) + 1; y2 < static_cast<int>(page.cell_top(3));
       ++y2) {
    for (int x2 = static_cast<int>(page.cell_left(9)) + 1;
         x2 < static_cast<int>(page.cell_left(10)); ++x2) {
      ASSERT_LE(page.grey(x2, y2), solid) << "x " << x2 << " y " << y2;
    }
  }
  // ▀▄ on neighbouring columns: a step of the curve, upper half then lower half.
  EXPECT_LE(page.grey(static_cast<int>(page.centre_x(6)), static_cast<int>(page.cell_top(4)) + 3),
            solid);
  EXPECT_EQ(page.grey(static_cast<int>(page.centre_x(6)), static_cast<int>(page.cell_top(5)) - 3),
            255);
  EXPECT_EQ(page.grey(static_cast<int>(page.centre_x(7)), static_cast<int>(page.cell_top(4)) + 3),
            255);
  EXPECT_LE(page.grey(static_cast<int>(page.centre_x(7)), static_cast<int>(page.cell_top(5)) - 3),
            solid);
}

// The number of separate dark runs met along a line of pixels.
int dark_runs(const std::vector<int>& greys) {
  int runs = 0;
  bool in_run = false;
  for (int g : greys) {
    const bool dark = g < 128;
    if (dark && !in_run) ++runs;
    in_run = dark;
  }
  return runs;
}

Stroke stroke_of_runs(int runs) {
  return runs == 0 ? Stroke::none : runs == 1 ? Stroke::single : Stroke::twin;
}

const char* stroke_name(Stroke stroke) {
  return stroke == Stroke::none ? "none" : stroke == Stroke::single ? "single" : "double";
}

// A second source for the arms of the 40 box-drawing characters: the font's own glyphs.
// Each glyph is drawn large in its cell, and each edge is probed one fifth of the way in
// for the number of lines that cross it.
TEST(CellShapes, BoxArmsAgreeWithTheFontsGlyphs) {
  constexpr double size = 80;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
  cairo_t* cr = cairo_create(surface);
  cairo_font_face_t* font = create_printer_font();
  cairo_set_font_face(cr, font);
  cairo_set_font_size(cr, size);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto grey = [&](int x, int y) { return static_cast<int>(data[y * stride + 4 * x]); };

  for (int byte = 179; byte <= 218; ++byte) {
    const std::string glyph = cp437_to_utf8(std::string(1, static_cast<char>(byte)));
    cairo_text_extents_t text;
    cairo_text_extents(cr, glyph.c_str(), &text);
    const double width = text.x_advance;
    const double height = extents.ascent + extents.descent;
    const double x0 = 20, y0 = 20;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x0, y0 + extents.ascent);
    cairo_show_text(cr, glyph.c_str());
    cairo_surface_flush(surface);

    auto across_row = [&](double y) {
      std::vector<int> greys;
      for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + width); ++x)
        greys.push_back(grey(x, static_cast<int>(y)));
      return greys;
    };
    auto across_column = [&](double x) {
      std::vector<int> greys;
      for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + height); ++y)
        greys.push_back(grey(static_cast<int>(x), y));
      return greys;
    };
    const BoxArms want{stroke_of_runs(dark_runs(across_row(y0 + 0.2 * height))),
                       stroke_of_runs(dark_runs(across_row(y0 + 0.8 * height))),
                       stroke_of_runs(dark_runs(across_column(x0 + 0.2 * width))),
                       stroke_of_runs(dark_runs(across_column(x0 + 0.8 * width)))};
    const std::optional<BoxArms> got = box_arms(static_cast<uint8_t>(byte));
    ASSERT_TRUE(got.has_value()) << byte;
    EXPECT_TRUE(got->up == want.up && got->down == want.down && got->left == want.left &&
                got->right == want.right)
        << glyph << " (" << byte << "): want up " << stroke_name(want.up) << " down "
        << stroke_name(want.down) << " left " << stroke_name(want.left) << " right "
        << stroke_name(want.right) << "; got up " << stroke_name(got->up) << " down "
        << stroke_name(got->down) << " left " << stroke_name(got->left) << " right "
        << stroke_name(got->right);
  }
  EXPECT_FALSE(box_arms(178).has_value());
  EXPECT_FALSE(box_arms(219).has_value());
  cairo_font_face_destroy(font);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
