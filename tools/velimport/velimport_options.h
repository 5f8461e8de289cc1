// velimport's command line: what to list or import, from which database, and how to store
// it, parsed with "--name value" options (and --near=LAT,LON for a negative latitude).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/usage_error.h"

struct VelimportOptions {
  bool help = false, version = false;
  std::optional<std::string> database;  // --db FILE, or neaps_database_option
  bool list = false;                    // --list [TEXT]
  std::string list_text;
  std::optional<std::pair<double, double>> near_position;  // --near LAT,LON: degrees N, E
  int near_count = 10;
  std::vector<std::string> wanted;  // the stations to import, as typed
  std::optional<std::string> as_name;
  bool metric = false;
  bool verbose = false;  // --verbose: node's own words after a failure of the world database
};

// The usage lines, printed by --help and after a usage error.
extern const char* const velimport_usage_text;

// `arguments` without the program's name. Throws UsageError for an unknown option, a
// missing value, or options that do not go together.
VelimportOptions parse_velimport_options(const std::vector<std::string>& arguments);
