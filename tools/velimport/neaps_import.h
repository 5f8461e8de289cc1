// velimport's commands on the world tide database (--db neaps): listing its stations by
// name or nearness, and importing reference and subordinate stations through the same
// conversion and store as the harmonic constants database's.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/databases/neaps_conversion.h"
#include "tools/databases/neaps_database.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

// The name that selects this database with --db.
inline constexpr const char* neaps_database_option = world_database_option;

struct NeapsRequest {
  bool list = false;
  std::string list_text;
  std::optional<std::pair<double, double>> near_position;
  int near_count = 10;
  std::vector<std::string> wanted;
  std::optional<std::string> as_name;
  bool metric = false;
  bool verbose = false;  // node's own words after the one line of a failure
};

// Runs one velimport command on the database; returns the exit status. Writes its report to
// standard output and refusals to standard error.
int run_neaps(const NeapsRequest& request);

// What importing one station of the database did.
struct NeapsImport {
  std::string display_name;  // the full name (name, region, country)
  std::string list_name;     // the station list's name
  NeapsFacts facts;
  int station_kind = 0;
  double z0 = 0;                                  // stored units
  std::optional<ImportOutcome> reference;         // a reference station's import
  std::optional<SubordinateOutcome> subordinate;  // a subordinate station's import
  std::vector<DatabaseConstituent> dropped;       // constituents outside the 37, largest first
};
// Imports station `index` of `stations` into the current directory. Throws ImportError
// (nothing changed) for a station that cannot be imported, Failure when a file cannot be
// written.
NeapsImport import_neaps_station(const std::vector<NeapsStation>& stations,
                                 const std::vector<std::string>& display_names, std::size_t index,
                                 const std::optional<std::string>& as_name, bool metric);
