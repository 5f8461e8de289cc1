// The world tide database of the npm package @neaps/tide-database, as velimport reads it:
// its stations with their constituents, datums, offsets, licences and attributions, taken
// from the package by our reader script run with node.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/databases/child_process.h"
#include "tools/databases/database_index.h"
#include "tools/databases/neaps_installation.h"

// Where scripts/install-packages puts the npm packages (the folder holding node_modules),
// unless VELMAR_NEAPS_DIR names another.
inline constexpr const char* default_neaps_directory = "/usr/local/share/velmar/neaps";
// The name that selects this database with --db, in velimport and veltide alike.
inline constexpr const char* world_database_option = "neaps";
// The node that runs the reader: VELMAR_NODE, else Debian's.
inline constexpr const char* default_node_program = "/usr/bin/node";

// One constituent as the database gives it: the Greenwich phase G (degrees, UTC), used as
// cos(speed x t + V0 + u - G) with t in UTC, and the amplitude in metres (knots for currents).
struct NeapsConstituent {
  std::string name;               // as the database spells it ("M2", "LAM2", "lambda2", "SA_KV")
  double speed_deg_per_hour = 0;  // the predictor's speed for that name; 0 when it has none
  double amplitude = 0;
  double phase_deg = 0;
};

// A subordinate station's differences from its reference station.
struct NeapsOffsets {
  std::string reference;  // the reference station's id
  // Tide: minutes added to the reference's high and low water times; heights multiplied
  // (ratio) or added in metres (fixed).
  double high_minutes = 0, low_minutes = 0;
  double height_high = 1, height_low = 1;
  bool height_ratio = true;
  // Current: minutes added to maximum flood and ebb, speed ratios, and the slack offsets
  // (minutes; not stored: a station file cannot hold them).
  double flood_speed_ratio = 1, ebb_speed_ratio = 1;
  std::optional<double> slack_before_flood_minutes, slack_before_ebb_minutes;
};

struct NeapsStation {
  std::string id;  // "ticon/brest-822-fra-uhslc_fd", "noaa/9447130"
  std::string name;
  bool current = false;      // kind "current" (else "tide")
  bool subordinate = false;  // type "subordinate" (else "reference")
  double latitude_deg = 0, longitude_deg = 0;
  std::string region, country, country_code;
  std::string time_zone;    // IANA, e.g. "Europe/Paris"
  std::string chart_datum;  // "LAT", "MLLW", "CD" ... or empty
  std::string source_name, source_id;
  std::string license_type, license_url, attribution;
  bool commercial_use = true;
  std::map<std::string, double> datums;  // metres above the station's zero
  std::vector<NeapsConstituent> constituents;
  std::optional<NeapsOffsets> offsets;
  std::optional<double> flood_direction_deg, ebb_direction_deg, mean_flow;
};

// Parses the reader's output (see neaps_reader.mjs). Throws std::runtime_error on a line
// it cannot read.
std::vector<NeapsStation> parse_neaps_lines(const std::string& text);

// The package folder (VELMAR_NEAPS_DIR or the default) and the node program (VELMAR_NODE or
// the default).
std::string neaps_directory();
std::string node_program();

// Whether the package is installed in neaps_directory() (its folder exists; whether it
// reads is known only when neaps_stations() reads it).
bool neaps_installed();

// Starts `node` on `script` (given inline, as a module) with the package folder `directory`
// as its argument, with the bounded heap (node_heap_megabytes), tied to this program (see
// ChildProcess); its standard error collected, its standard input a pipe when `with_input`.
// Throws NeapsError when node cannot be started.
ChildProcess start_node_script(const std::string& node, const std::string& script,
                               const std::string& directory, bool with_input);

// The one line for a node run on the package that failed: what its own words name (a
// package or file that is missing or damaged, memory), or its status.
std::string node_failure_message(const std::string& node_text, int wait_status,
                                 const std::string& directory);

// Every quality-accepted station of the installed package, read once per process, after the
// installation is checked (check_neaps_installation) and the database file is found to be
// the one installed (its SHA-256, taken again only when the file's key has changed since the
// index last saw it). Throws NeapsError saying in one line what is wrong, Interrupted on a
// stop signal. Node runs at most node_time_limit().
const std::vector<NeapsStation>& neaps_stations();

// The index of the installed world database (for a lookup by name without node): the
// stored one when it is still the file's and the installation's, else built by reading the
// stations. Throws as neaps_stations does.
DatabaseIndex neaps_index();
