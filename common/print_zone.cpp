/*
 * Stateless arithmetic on 1-based columns; callers do the writing.
 */
#include "common/print_zone.h"

bool item_starts_new_line(int column, std::size_t length, int line_columns) {
  const int room = line_columns - column + 1;
  // Tested before the cast, which would make a negative room huge.
  return column > 1 && (room < 0 || length > static_cast<std::size_t>(room));
}

int zone_start_after(int column) {
  // Column 14 gives 15, column 15 gives 29.
  return ((column - 1) / print_zone_width + 1) * print_zone_width + 1;
}

int next_zone_column(int column) {
  return column >= last_zone_column ? 0 : zone_start_after(column);
}
