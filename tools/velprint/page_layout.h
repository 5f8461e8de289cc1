// Where the 80 columns and 66 lines of a printed page stand on a sheet of paper.
#pragma once

#include <optional>
#include <string_view>

enum class Paper { a4, letter };

// The paper named on the command line ("a4" or "letter", any case), or nothing.
std::optional<Paper> paper_named(std::string_view name);

// All lengths in PostScript points (1/72 inch), from the sheet's top-left corner.
struct PageLayout {
  double page_width_pt = 0;
  double page_height_pt = 0;
  double left_pt = 0;  // left edge of column 1
  double top_pt = 0;   // top edge of line 1
  double cell_width_pt = 0;
  double cell_height_pt = 0;
};

// The printer's form (10 characters and 6 lines per inch, 80 by 66) scaled down as much as
// needed to fit inside a quarter-inch margin of the sheet, keeping its proportions, and
// centred on it.
PageLayout page_layout(Paper paper);
PageLayout page_layout_for_sheet(double width_pt, double height_pt);
