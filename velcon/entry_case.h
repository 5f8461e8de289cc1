// The records of a velcon run: the program-wide values set at start-up and the fields of
// one case (one station being stored).
#pragma once

#include <optional>
#include <string>

#include "common/failure.h"
#include "stationfiles/station_file.h"

// Program-wide values of one run.
struct VelconRun {
  std::string today_text;               // the system date at start-up, "YYYY-MM-DD"
  int failure_reports = 0;              // "ERROR #" lines printed so far
  std::optional<Failure> last_failure;  // the last reported failure, named on standard error
};

// One case; everything is set anew at the start of every case.
struct EntryCase {
  std::string station_record;  // 79 characters, positions 2..62 typed in the editor
  std::string data_file_name;  // as typed (at most 8 characters), then with its extension
  std::string units_text;      // "METRIC" or "ENGLISH"
  bool replaces_file = false;  // the data file name named an existing file, replacement confirmed
  StationConstants station;    // the constants being stored
};
