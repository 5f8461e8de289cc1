#include "stationfiles/station_list_screen.h"

#include <string>

#include "stationfiles/station_list.h"

bool show_station_list_rows(Console& console, int location) {
  // Each record is shown as it is read: a long list is never held whole.
  const bool found = for_each_station_title(
      location, [&console](const std::string& title) { console_print_line(console, title); });
  if (!found) console_print_line(console, station_list_missing_message);
  return found;
}
