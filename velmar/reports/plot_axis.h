// The value axis of the plot: its ends rounded up to half steps of a power of ten, the
// column of a value, and the label, frame and template lines drawn from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code page 437 characters of the plot.
namespace plot_char {
inline constexpr char top_left = '\xDA';      // ┌
inline constexpr char top_right = '\xBF';     // ┐
inline constexpr char bottom_left = '\xC0';   // └
inline constexpr char bottom_right = '\xD9';  // ┘
inline constexpr char horizontal = '\xC4';    // ─
inline constexpr char vertical = '\xB3';      // │
inline constexpr char grid_left = '\xC3';     // ├
inline constexpr char grid_right = '\xB4';    // ┤
inline constexpr char zero_top = '\xC2';      // ┬
inline constexpr char zero_grid = '\xC5';     // ┼
inline constexpr char zero_bottom = '\xC1';   // ┴
inline constexpr char upper_half = '\xDF';    // ▀ the earlier sample of a line
inline constexpr char lower_half = '\xDC';    // ▄ the later sample of a line
inline constexpr char full_block = '\xDB';    // █ both samples in one column
}  // namespace plot_char

inline constexpr int axis_first_column = 9;  // axis_bottom, and the left frame
inline constexpr int axis_last_column = 77;  // axis_top
inline constexpr int frame_right_column = 79;
inline constexpr int plot_line_width = 80;

struct PlotAxis {
  double axis_top = 0;          // station units, at column 77
  double axis_bottom = 0;       // station units, at column 9
  double columns_per_unit = 0;  // 68 / (axis_top - axis_bottom)
  int16_t zero_column = 0;      // column of the value 0; drawn only when axis_bottom < 0
  bool has_zero_line() const { return axis_bottom < 0; }
};

// The axis end for a magnitude x > 0: the next multiple of half a power of ten above x
// (3.2 gives 3.5, 9.8 gives 10, 0.42 gives 0.45). x <= 0 has no logarithm: Failure 5
// (illegal function call) at location plot_axis.
double nice_scale(double x);

// The axis from the mean level z0 and the amplitude bound R: the top end nice_scale(z0 + R),
// the bottom end of magnitude nice_scale(|z0 - R|) (at least a tenth of the top) with the
// sign of z0 - R. Failure 5 when z0 + R <= 0 or z0 = R, Failure 11 (division by zero) at
// plot_axis when both ends come out equal.
PlotAxis plot_axis(double z0, double amplitude_bound);

// The column of a value: rounded onto the axis, axis_bottom at 9 and axis_top at 77. It
// may lie left of column 1 when the value is below the axis.
double value_column(const PlotAxis& axis, double value);

// Axis label line, 80 characters: the year in columns 1 to 4, axis_bottom from column 7,
// axis_top from column 76 (five characters at most each), "0.0" around the zero column.
std::string axis_label_line(const PlotAxis& axis, int start_year);
// Top frame, 80 characters: the starting date's "MM/DD" mark in columns 1 to 5, ┌ ─ ┐,
// ┬ at the zero column.
std::string top_frame_line(const PlotAxis& axis, std::string_view date_mark);
// Bottom frame, 80 characters: └ ─ ┘, ┴ at the zero column.
std::string bottom_frame_line(const PlotAxis& axis);
// A plain plot line, 80 characters: │ in columns 9 and 79 (and at the zero column).
std::string plain_plot_row(const PlotAxis& axis);
// A grid line, 79 characters: ├ ─ ┤ from column 9 (┼ at the zero column).
std::string grid_plot_row(const PlotAxis& axis);

// Puts `ch` at a 1-based column of a line; a column outside the line is not drawn.
void put_at_column(std::string& line, double column, char ch);
