// Where the 80 columns and 66 lines of a printed page stand on a sheet of paper.
#include "tools/velprint/page_layout.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "tools/velprint/printed_document.h"

namespace {

inline constexpr double points_per_inch = 72.0;
inline constexpr double printer_cell_width_pt = points_per_inch / 10.0;  // 10 characters per inch
inline constexpr double printer_cell_height_pt = points_per_inch / 6.0;  // 6 lines per inch
inline constexpr double margin_pt = points_per_inch / 4.0;

// ISO 216 A4 is 210 mm x 297 mm; US Letter 8.5 in x 11 in.
inline constexpr double mm_to_pt = points_per_inch / 25.4;
inline constexpr double a4_width_pt = 210.0 * mm_to_pt;
inline constexpr double a4_height_pt = 297.0 * mm_to_pt;
inline constexpr double letter_width_pt = 8.5 * points_per_inch;
inline constexpr double letter_height_pt = 11.0 * points_per_inch;

}  // namespace

std::optional<Paper> paper_named(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "a4") return Paper::a4;
  if (lower == "letter") return Paper::letter;
  return std::nullopt;
}

PageLayout page_layout_for_sheet(double width_pt, double height_pt) {
  const double form_width_pt = printer_line_columns * printer_cell_width_pt;
  const double form_height_pt = form_length_lines * printer_cell_height_pt;
  const double scale = std::min({1.0, (width_pt - 2 * margin_pt) / form_width_pt,
                                 (height_pt - 2 * margin_pt) / form_height_pt});
  PageLayout layout;
  layout.page_width_pt = width_pt;
  layout.page_height_pt = height_pt;
  layout.cell_width_pt = printer_cell_width_pt * scale;
  layout.cell_height_pt = printer_cell_height_pt * scale;
  layout.left_pt = (width_pt - form_width_pt * scale) / 2;
  layout.top_pt = (height_pt - form_height_pt * scale) / 2;
  return layout;
}

PageLayout page_layout(Paper paper) {
  switch (paper) {
    case Paper::a4:
      return page_layout_for_sheet(a4_width_pt, a4_height_pt);
    case Paper::letter:
      break;
  }
  return page_layout_for_sheet(letter_width_pt, letter_height_pt);
}
