// Importing database stations into the current directory: finding a station by what the
// user typed, choosing its data file name, writing the data file and listing it once in
// STALIST.T&C.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/velimport/database_station.h"
#include "tools/velimport/harmonic_database.h"

// A refusal with the message for the user; nothing has been changed when it is thrown.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference station meant by `wanted`: "#record", a name equal to it ignoring case,
// or the one station whose name contains it ignoring case. Throws ImportError naming the
// candidates when several match (up to `shown_candidates` of them) or saying that none does.
inline constexpr int shown_candidates = 12;
StationSummary find_reference_station(const std::vector<StationSummary>& stations,
                                      const std::string& wanted);

// What an import did.
struct ImportOutcome {
  std::string file_name;           // the data file written, with its extension
  bool record_added = false;       // false when the list already held the same record
  std::string record;              // the station record
  double local_zone_hours = 0;     // hours east of Greenwich of the times the epochs now refer to
  std::vector<std::string> notes;  // things the user should know (time zone, left-out terms)
};

// A data file name given with --as: 1 to 8 letters, digits, "_" or "-" (no extension).
bool is_valid_data_file_name(const std::string& name);

// Imports one station into the current directory: the data file in layout H (replacing
// the file of the same station from an earlier import) and its record appended to
// STALIST.T&C unless the list already holds that record. `as_name` is the data file name
// without extension, or nothing to take the name the station had before or one made from
// its name that no other file or listed station uses. Throws ImportError for a station
// this system cannot hold or a name that belongs to another station (nothing changed), and
// Failure when a file cannot be read or written (the earlier files are kept as they were).
ImportOutcome import_station(const DatabaseStation& station,
                             const std::optional<std::string>& as_name);
