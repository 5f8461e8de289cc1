// The harmonic constants database (a TCD file, read with libtcd): opening it, its
// reference stations, and one station's constants.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/databases/database_station.h"

// Where Debian's xtide-data package installs its database.
inline constexpr const char* database_directory = "/usr/share/xtide";
// The database velimport reads when none is named: the last in name order of the
// harmonics-*.tcd files in database_directory that are not the non-free set (the newest
// release when several are installed); nothing when there is none.
std::optional<std::string> default_database_path();

// Opens a database (libtcd keeps one open at a time; opening another closes the first).
// False when the file cannot be read as a TCD database.
bool open_harmonic_database(const std::string& path);
// How many times open_harmonic_database has been called so far, so that a reader can tell
// whether another database may have been opened since its own.
unsigned harmonic_database_openings();

// A station as a listing shows it.
struct StationSummary {
  int record_number = -1;
  std::string name_utf8;
  std::string level_units;
  std::string datum_name;
  bool subordinate = false;     // given as differences from the reference station below
  int reference_record = -1;    // a subordinate station's reference station's record
  double latitude_deg = 0;      // north positive
  double longitude_deg = 0;     // east positive
  std::string station_id = {};  // the publisher's own id, e.g. NOAA's "8443970"; may be empty
};

// The reference stations of the open database, in record order.
std::vector<StationSummary> reference_stations();
// Every station of the open database, reference and subordinate, in record order.
std::vector<StationSummary> database_stations();

// A subordinate station as the database holds it: its own name, position, zone and units,
// and its differences from its reference station.
struct DatabaseSubordinate {
  int record_number = -1;
  std::string name_utf8;
  double latitude_deg = 0;
  double longitude_deg = 0;
  std::string time_zone;
  std::string level_units;
  int reference_record = -1;
  // Time differences as the database encodes them: hours x 100 + minutes, the sign applying
  // to both, referred to UTC (the subordinate's event is this long after the reference's).
  int high_time_add = 0;                                   // high water or maximum flood
  int low_time_add = 0;                                    // low water or maximum ebb
  double high_level_add = 0, low_level_add = 0;            // station units
  double high_level_multiply = 0, low_level_multiply = 0;  // 0 means 1
  int flood_direction_deg = 361, ebb_direction_deg = 361;  // 361: not given
  int flood_begins = 0, ebb_begins = 0;                    // slack offsets, hours x 100 + minutes
  bool flood_begins_given = false, ebb_begins_given = false;
  DatabaseProvenance provenance;
  std::string list_name;  // as DatabaseStation's: the list's name when not name_utf8's
  bool operator==(const DatabaseSubordinate&) const = default;
};
std::optional<DatabaseSubordinate> read_database_subordinate(int record_number);

// One reference station with its constants; nothing when the record does not exist or is
// not a reference station.
std::optional<DatabaseStation> read_database_station(int record_number);

// The database's yearly tables for a constituent by its database name: equilibrium
// argument V0+u at 00:00 UTC of 1 January (degrees) and node factor f for the middle of
// `year`; nothing when the constituent or the year is not in the database.
struct YearlyFactors {
  double speed_deg_per_hour = 0;
  double equilibrium_argument_deg = 0;
  double node_factor = 0;
};
std::optional<YearlyFactors> database_yearly_factors(const std::string& constituent, int year);

// ISO 8859-1 text (as the database stores names) as UTF-8.
std::string latin1_to_utf8(const std::string& latin1);
