// The station list STALIST.T&C: one quoted station record per line, in storing order.
#pragma once

#include <string>
#include <vector>

#include "common/station_store.h"  // station_list_name

struct StationListing {
  bool found = false;               // false: the list cannot be opened (codes 52, 53)
  std::vector<std::string> titles;  // read-back values of the records, in order
};

// Reads the list for showing it. A missing list gives found = false; any other failure
// throws Failure at `location`.
StationListing read_station_list(int location);
// Parses list contents (records until the first 0x1A or the physical end; each record
// the text between its quotation marks; LF-only and CR LF lines accepted).
std::vector<std::string> parse_station_list(const std::string& contents);

// Appends a record as one line, then the 0x1A marker: at the marker in the file's last
// 128-byte block (overwriting it and whatever filler follows), else at the end; under the
// station directory's store lock. Throws Failure at `location` when the list cannot be opened or
// written (the caller shows "STALIST.T&C FILE MISSING" and goes on).
void append_station_record(const std::string& record, int location);
