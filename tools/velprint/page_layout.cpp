#include "tools/velprint/page_layout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "common/lower_case.h"
#include "tools/velprint/printed_document.h"

namespace {

inline constexpr double points_per_inch = 72.0;
inline constexpr double printer_cell_width_pt = points_per_inch / 10.0;  // 10 characters per inch
inline constexpr double printer_cell_height_pt = points_per_inch / 6.0;  // 6 lines per inch

// ISO 216 A4 is 210 mm x 297 mm; US Letter 8.5 in x 11 in.
inline constexpr double mm_to_pt = points_per_inch / 25.4;
inline constexpr double a4_width_pt = 210.0 * mm_to_pt;
inline constexpr double a4_height_pt = 297.0 * mm_to_pt;
inline constexpr double letter_width_pt = 8.5 * points_per_inch;
inline constexpr double letter_height_pt = 11.0 * points_per_inch;

}  // namespace

std::optional<Paper> paper_named(std::string_view name) {
  const std::string lower = lower_case(name);
  if (lower == "a4") return Paper::a4;
  if (lower == "letter") return Paper::letter;
  return std::nullopt;
}

std::optional<double> length_named(std::string_view text) {
  if (text.size() < 3) return std::nullopt;
  const std::string unit = lower_case(text.substr(text.size() - 2));
  const std::string_view number = text.substr(0, text.size() - 2);
  // Digits with at most one decimal point: from_chars alone would take a sign, an exponent,
  // "inf" or "nan".
  if (number.find_first_not_of("0123456789.") != std::string_view::npos ||
      number.find_first_of("0123456789") == std::string_view::npos ||
      std::count(number.begin(), number.end(), '.') > 1) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (unit == "in") return value * points_per_inch;
  if (unit == "mm") return value * mm_to_pt;
  return std::nullopt;
}

double paper_width_pt(Paper paper) { return paper == Paper::a4 ? a4_width_pt : letter_width_pt; }

double paper_height_pt(Paper paper) { return paper == Paper::a4 ? a4_height_pt : letter_height_pt; }

// A margin that leaves less than an inch across or down would shrink the form past reading
// (under an eighth of its size); such a margin is a mistake, not a wish.
bool margin_fits(Paper paper, double margin_pt) {
  return margin_pt >= 0 && paper_width_pt(paper) - 2 * margin_pt >= points_per_inch &&
         paper_height_pt(paper) - 2 * margin_pt >= points_per_inch;
}

PageLayout page_layout_for_sheet(double width_pt, double height_pt, double margin_pt,
                                 double glyph_box_lines) {
  const double form_width_pt = printer_line_columns * printer_cell_width_pt;
  const double form_height_pt = form_length_lines * printer_cell_height_pt;
  // The glyphs' boxes are centred on their cells, so half of what they stand out goes above
  // the first line and half below the last.
  const double overhang_lines = margin_pt > 0 ? std::max(0.0, glyph_box_lines - 1.0) : 0.0;
  const double inked_height_pt = form_height_pt + overhang_lines * printer_cell_height_pt;
  const double scale = std::min({1.0, (width_pt - 2 * margin_pt) / form_width_pt,
                                 (height_pt - 2 * margin_pt) / inked_height_pt});
  PageLayout layout;
  layout.page_width_pt = width_pt;
  layout.page_height_pt = height_pt;
  layout.cell_width_pt = printer_cell_width_pt * scale;
  layout.cell_height_pt = printer_cell_height_pt * scale;
  layout.left_pt = (width_pt - form_width_pt * scale) / 2;
  layout.top_pt = (height_pt - form_height_pt * scale) / 2;
  return layout;
}

PageLayout page_layout(Paper paper, double margin_pt, double glyph_box_lines) {
  return page_layout_for_sheet(paper_width_pt(paper), paper_height_pt(paper), margin_pt,
                               glyph_box_lines);
}
