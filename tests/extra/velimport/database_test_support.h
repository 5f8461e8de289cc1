// Access to the installed harmonic constants database for the tests that need it: they
// skip, saying why, when it is not installed.
#pragma once

#include <optional>
#include <string>

#include "tools/databases/database_station.h"

// The database the checked-in example directory was made from.
inline constexpr const char* expected_database_path =
    "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
inline constexpr const char* expected_database_sha256 =
    "40e2f45e9fd5e259f7e00a3928928b7f76e5fd7a8a9886f543a3944584be7d0b";

// Opens the default database; false when there is none.
bool open_default_database();
// A reference station of the open database by its exact name.
std::optional<DatabaseStation> database_station_named(const std::string& name);
// The SHA-256 of a file (through coreutils' sha256sum), empty when it cannot be read.
std::string sha256_of_file(const std::string& path);

#define SKIP_WITHOUT_DATABASE()                                                            \
  if (!open_default_database())                                                            \
  GTEST_SKIP() << "no harmonic constants database under /usr/share/xtide (Debian package " \
                  "xtide-data)"
