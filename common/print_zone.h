// The print zone of a written line, on the screen, the printer and in station files: items
// after a comma start at the next zone, the zones 14 columns wide from column 1.
#pragma once

inline constexpr int print_zone_width = 14;
// The last zone starts at column 71 (zones start at 1, 15, 29, 43, 57, 71); a comma there or
// beyond goes to the next line.
inline constexpr int last_zone_column = 1 + 5 * print_zone_width;

#include <cstddef>

// The item rule of a line `line_columns` wide: an item of `length` characters, written from
// `column`, that does not fit in the rest of the line begins at column 1 of the next line,
// unless the line is still empty (column 1); an item longer than a whole line then runs on
// over the line end. `column` is line_columns + 1 once the last column has been written.
bool item_starts_new_line(int column, std::size_t length, int line_columns);

// The comma between items: the first zone start strictly beyond `column`, so at least one
// column further on. A line with no width limit (a station file's) takes it as it is.
int zone_start_after(int column);

// The comma on a screen row or a printed line: the zone start it moves to, or 0 when the
// cursor stands in the last zone or beyond, where the comma is a line end instead.
int next_zone_column(int column);
