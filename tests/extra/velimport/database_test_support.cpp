// Access to the installed harmonic constants database for the tests.
#include "extra/velimport/database_test_support.h"

#include <cstdio>

#include "tools/databases/harmonic_database.h"
#include "tools/velimport/station_import.h"

// Opens the installed database and answers lookups through the reader's shared open database, so a
// database must be opened before a station is looked up by name.
bool open_default_database() {
  const auto path = default_database_path();
  return path && open_harmonic_database(*path);
}

std::optional<DatabaseStation> database_station_named(const std::string& name) {
  for (const auto& s : reference_stations())
    if (s.name_utf8 == name) return read_database_station(s.record_number);
  return std::nullopt;
}

std::string sha256_of_file(const std::string& path) {
  const std::string command = "sha256sum '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  // Room for the 64 hex digits and the closing null, which the %64s width respects.
  char digest[65] = {};
  const bool read = std::fscanf(pipe, "%64s", digest) == 1;
  pclose(pipe);
  return read ? digest : "";
}
