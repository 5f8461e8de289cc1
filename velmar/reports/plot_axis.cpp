/*
 * Fits a value range onto the plot's fixed columns and draws the text lines that frame it.
 * plot_axis must run first, since the line builders and value_column read the ends, scale and zero
 * column it stores. The builders fill a blank line by 1-based column through put_at_column, and
 * later writes replace earlier ones.
 */
#include "velmar/reports/plot_axis.h"

#include <cmath>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"

namespace {

constexpr double axis_columns = axis_last_column - axis_first_column;  // 68
constexpr int year_column = 1;
constexpr int bottom_label_column = 7;
constexpr int top_label_column = 76;
constexpr std::size_t label_width = 5;

// Writes a text into a line from a 1-based column, dropping what falls outside it.
void put_text(std::string& line, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    put_at_column(line, column + static_cast<int>(i), text[i]);
}

std::string axis_end_label(double value) {
  // The text is cut, not rounded, to fit the label.
  return format_free_trimmed(value).substr(0, label_width);
}

// A frame-wide line: `left` at column 9, `fill` in 10 to 78, `right` at 79, `zero` at the
// zero column when the axis has one; `width` characters in all.
std::string frame_line(const PlotAxis& axis, char left, char fill, char right, char zero,
                       int width) {
  std::string line(static_cast<std::size_t>(width), ' ');
  for (int column = axis_first_column + 1; column < frame_right_column; ++column)
    put_at_column(line, column, fill);
  put_at_column(line, axis_first_column, left);
  put_at_column(line, frame_right_column, right);
  // Drawn last, so that the zero mark replaces the fill character.
  if (axis.has_zero_line()) put_at_column(line, axis.zero_column, zero);
  return line;
}

}  // namespace

void put_at_column(std::string& line, double column, char ch) {
  // The negated test also drops a NaN column, and it runs before the cast, which needs a value in
  // range.
  if (!(column >= 1 && column <= static_cast<double>(line.size()))) return;
  line[static_cast<std::size_t>(column) - 1] = ch;
}

double nice_scale(double x) {
  // Written as a negation so that NaN fails here too.
  if (!(x > 0))
    fail(failure_code::illegal_function_argument, location::plot_axis,
         "logarithm of a value that is not positive in the plot axis");
  const double L = std::log(x) / std::log(10.0);
  const double e = std::floor(L);
  const double m = std::pow(10.0, L - e);  // 1 <= m < 10
  // For x = 42, e is 1 and m is 4.2; floor(8.4) / 2 + 0.5 is 4.5, which gives 45.
  return (std::floor(2 * m) / 2 + 0.5) * std::pow(10.0, e);
}

PlotAxis plot_axis(double z0, double amplitude_bound) {
  const double R = amplitude_bound;
  PlotAxis axis;
  axis.axis_top = nice_scale(z0 + R);
  double lower = nice_scale(std::fabs(z0 - R));
  // Keeps the zero line clear of the left frame and the bottom label: with a negative bottom end
  // it lies at least 68 * 0.1 / 1.1, about 6.2 columns, right of column 9.
  if (0.1 * axis.axis_top > lower) lower = 0.1 * axis.axis_top;
  // The sign is not 0 here, because z0 equal to R has already failed in nice_scale.
  const double sign = (z0 - R > 0) - (z0 - R < 0);
  axis.axis_bottom = sign * lower;
  const double length = axis.axis_top - axis.axis_bottom;
  if (length == 0)
    fail(failure_code::division_by_zero, location::plot_axis, "plot axis ends are equal");
  axis.columns_per_unit = axis_columns / length;
  // With z0 = 1 and R = 3.2 the ends are 4.5 and -2.5, the scale is 68 / 7, and zero falls at
  // 33.29, so column 33. A positive bottom end puts this left of column 9, so has_zero_line is
  // tested before it is drawn.
  axis.zero_column =
      checked_int16(std::floor(axis_first_column - axis.columns_per_unit * axis.axis_bottom + 0.5),
                    location::plot_axis);
  return axis;
}

double value_column(const PlotAxis& axis, double value) {
  // Rounds exactly as zero_column does, so a value of 0 lands on the zero line.
  return std::floor((value - axis.axis_bottom) * axis.columns_per_unit + axis_first_column + 0.5);
}

std::string axis_label_line(const PlotAxis& axis, int start_year) {
  std::string line(plot_line_width, ' ');
  const std::string year = format_free_trimmed(start_year);
  put_text(line, year_column, year.size() > 4 ? year.substr(year.size() - 4) : year);
  put_text(line, bottom_label_column, axis_end_label(axis.axis_bottom));
  put_text(line, top_label_column, axis_end_label(axis.axis_top));
  // Starting one column early puts the decimal point on the zero column.
  if (axis.has_zero_line()) put_text(line, axis.zero_column - 1, "0.0");
  return line;
}

std::string top_frame_line(const PlotAxis& axis, std::string_view date_mark) {
  std::string line = frame_line(axis, plot_char::top_left, plot_char::horizontal,
                                plot_char::top_right, plot_char::zero_top, plot_line_width);
  put_text(line, 1, date_mark.substr(0, 5));
  return line;
}

std::string bottom_frame_line(const PlotAxis& axis) {
  return frame_line(axis, plot_char::bottom_left, plot_char::horizontal, plot_char::bottom_right,
                    plot_char::zero_bottom, plot_line_width);
}

std::string plain_plot_row(const PlotAxis& axis) {
  return frame_line(axis, plot_char::vertical, ' ', plot_char::vertical, plot_char::vertical,
                    plot_line_width);
}

std::string grid_plot_row(const PlotAxis& axis) {
  // The line ends at the right frame, so its length is 79, not plot_line_width.
  return frame_line(axis, plot_char::grid_left, plot_char::horizontal, plot_char::grid_right,
                    plot_char::zero_grid, frame_right_column);
}
