#include "stationfiles/station_list_screen.h"

#include <string>

#include "common/answer_row.h"
#include "stationfiles/station_list.h"

bool show_station_list_rows(Console& console, int location) {
  // Each record is shown as it is read: a long list is never held whole.
  const bool found = for_each_station_title(
      location, [&console](const std::string& title) { console_print_line(console, title); });
  if (!found) console_print_line(console, station_list_missing_message);
  return found;
}

void show_station_rows(Console& console, std::string_view heading,
                       const std::vector<std::string>& rows) {
  // The row may still hold the message of an answer before.
  blank_screen_row(console, screen_cursor_row(console.screen));
  console_print_line(console, heading);
  for (const std::string& row : rows) console_print_line(console, row);
}
