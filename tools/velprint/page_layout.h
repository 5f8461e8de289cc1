// Where the 80 columns and 66 lines of a printed page stand on a sheet of paper.
#pragma once

#include <optional>
#include <string_view>

enum class Paper { a4, letter };

// The paper named on the command line ("a4" or "letter", any case), or nothing.
std::optional<Paper> paper_named(std::string_view name);

// A length written as a number and a unit, "0.5in" or "12.7mm" (the unit in any case, no
// blank between), in PostScript points; nothing for anything else, a bare number or a sign
// included.
std::optional<double> length_named(std::string_view text);

// The margin a PDF page keeps blank unless told otherwise: half an inch, inside the
// printable area of office laser and inkjet printers on Letter and A4 alike.
inline constexpr double default_margin_pt = 36.0;

// All lengths in PostScript points (1/72 inch), from the sheet's top-left corner.
struct PageLayout {
  double page_width_pt = 0;
  double page_height_pt = 0;
  double left_pt = 0;  // left edge of column 1
  double top_pt = 0;   // top edge of line 1
  double cell_width_pt = 0;
  double cell_height_pt = 0;
};

// The sheet's size in points.
double paper_width_pt(Paper paper);
double paper_height_pt(Paper paper);

// True when a margin of `margin_pt` on every side leaves room on the sheet for the form.
bool margin_fits(Paper paper, double margin_pt);

// The printer's form (10 characters and 6 lines per inch, 80 by 66) at its own size when it
// fits inside `margin_pt` of every edge of the sheet, else scaled down uniformly until it
// does, and centred on the sheet. `glyph_box_lines` is how tall the printer font's box is
// on a line, in lines (page_drawing's glyph_box_lines): it stands out of the first and last
// lines' cells, and inside a margin it is kept inside the margin too. With no margin the
// cells alone fill the sheet, as on the printer's own form: Letter holds it exactly.
PageLayout page_layout(Paper paper, double margin_pt, double glyph_box_lines);
PageLayout page_layout_for_sheet(double width_pt, double height_pt, double margin_pt,
                                 double glyph_box_lines);
