// The station list STALIST.T&C: one quoted station record per line, in storing order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/station_store.h"  // station_list_name

struct StationListing {
  bool found = false;               // false: the list cannot be opened (codes 52, 53)
  std::vector<std::string> titles;  // read-back values of the records, in order
};

// Reads the list record by record without holding it: `take` gets each record's read-back
// value in order. False when the list cannot be opened (codes 52, 53); any other failure
// throws Failure at `location`. The list is read up to its first 0x1A (or its physical
// end); a last line left unfinished (a NUL byte in it, or a quotation mark never closed)
// is no record and is not read.
bool for_each_station_title(int location, const std::function<void(const std::string&)>& take);
// The same, all records at once (for short lists).
StationListing read_station_list(int location);
// Parses list contents by the same rules (each record the text between its quotation
// marks; LF-only and CR LF lines accepted).
std::vector<std::string> parse_station_list(const std::string& contents);

// True when the list holds a record whose read-back value is that of `record` (the same
// station under the same file name). A list that cannot be opened holds none; any other
// failure throws Failure at `location`.
bool station_record_listed(std::string_view record, int location);

// Appends a record as one line, then the 0x1A marker (append_text_line), under the station
// directory's store lock. Throws Failure at `location` when the list cannot be opened or
// written (the caller shows "STALIST.T&C FILE MISSING" and goes on).
void append_station_record(const std::string& record, int location);
