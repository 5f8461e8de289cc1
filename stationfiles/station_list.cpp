#include "stationfiles/station_list.h"

#include "common/failure.h"
#include "common/file_system.h"
#include "stationfiles/station_items.h"

std::vector<std::string> parse_station_list(const std::string& contents) {
  ItemReader items{contents};
  std::vector<std::string> titles;
  // Each record is one line; the reading stops before a record when the end is reached.
  // A list that ends with empty lines therefore ends there too.
  while (!items_exhausted(items)) titles.push_back(read_text_item(items, 0));
  return titles;
}

StationListing read_station_list(int location) {
  StationListing listing;
  std::string contents;
  try {
    contents = read_whole_file(station_list_name, location);
  } catch (const Failure& failure) {
    if (is_missing_file_failure(failure)) return listing;
    throw;
  }
  listing.found = true;
  listing.titles = parse_station_list(contents);
  return listing;
}

void append_station_record(const std::string& record, int location) {
  store_list_record(".", record, location);
}
