// Importing database stations into the current directory: finding a station by what the
// user typed, choosing its data file name, writing the data file and listing it once in
// STALIST.T&C.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/station_store.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_file.h"
#include "tools/databases/database_lookup.h"
#include "tools/databases/database_station.h"
#include "tools/databases/fixed_decimals.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/station_conversion.h"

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

// Where an import stores a station: its data file name (with extension), its record, and
// whether the list holds that record already.
struct ImportTarget {
  std::string file_name;
  std::string record;
  bool listed_already = false;
};
// The data file for a station with record positions 2..62 `name_and_position`: `as_name`
// (1 to 8 characters, no extension) when given, else the name the station had before, else
// one made from its name that no other file or listed station uses. Throws ImportError for
// an --as name that is not valid or that belongs to another station (nothing changed).
// The directory's store lock is held from the choice to the store, so that no other writer
// takes the name meanwhile.
ImportTarget choose_import_target(const StoreLock& held, const std::string& name_and_position,
                                  int station_kind, const std::string& station_name_utf8,
                                  const std::optional<std::string>& as_name);
// Stores an imported station by the store transaction, under the lock held since the
// choice: the data file with its facts (replacing the file of the same station from an earlier
// import), then its record appended to STALIST.T&C unless the list holds it already. Returns
// whether the record was added. Throws Failure when the data file cannot be stored (every file as
// it was) or the list cannot take the record (the data file is in place).
bool store_imported_station(const StoreLock& lock, const ImportTarget& target,
                            const StationConstants& station, StationLayout layout,
                            const StationFacts& facts);
// Imports one reference station into the current directory in layout H (in metres when
// `metric`, else in the database's units). Throws ImportError for a station this system
// cannot hold or a name that belongs to another station (nothing changed), and Failure when
// a file cannot be read or written.
ImportOutcome import_station(const DatabaseStation& station,
                             const std::optional<std::string>& as_name, bool metric = false);
