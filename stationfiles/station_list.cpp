// The station list STALIST.T&C: one quoted station record per line, in storing order.
#include "stationfiles/station_list.h"

#include "common/failure.h"
#include "common/file_system.h"
#include "stationfiles/station_items.h"

namespace {

constexpr std::size_t block_bytes = 128;  // the files were written in blocks of this size

// Where an appended record goes: the first 0x1A in the file's last 128-byte block, or else
// the end of the file.
std::size_t append_offset(const std::string& contents) {
  if (contents.empty()) return 0;
  const std::size_t last_block = (contents.size() - 1) / block_bytes * block_bytes;
  const std::size_t marker = contents.find(end_of_file_marker, last_block);
  return marker == std::string::npos ? contents.size() : marker;
}

}  // namespace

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
    if (failure.code == failure_code::bad_file_number ||
        failure.code == failure_code::file_not_found)
      return listing;
    throw;
  }
  listing.found = true;
  listing.titles = parse_station_list(contents);
  return listing;
}

void append_station_record(const std::string& record, int location) {
  std::string contents;
  try {
    contents = read_whole_file(station_list_name, location);
  } catch (const Failure& failure) {
    // A missing list is created by the append.
    if (failure.code != failure_code::file_not_found) throw;
  }
  const std::size_t offset = append_offset(contents);
  std::string bytes;
  // A list whose last line has no line end (edited by hand) gets one first, so that the
  // new record does not run into the last stored one.
  if (offset > 0 && contents[offset - 1] != '\n' && contents[offset - 1] != '\r') bytes += "\r\n";
  bytes += record;
  bytes += "\r\n";
  bytes += end_of_file_marker;
  append_at(station_list_name, offset, bytes, location);
}
