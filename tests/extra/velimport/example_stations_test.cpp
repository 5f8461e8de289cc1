// The checked-in example directory regenerated from the database it was made from, compared
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "extra/velimport/database_test_support.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/station_import.h"

namespace {

// Imports each station named in the example list from the exact database the checked-in files were
// made from, then compares the results with the stations directory. A missing database or one with
// another hash skips the test, since differing bytes would then say nothing about the import code.
// The database is opened before a station is read, and the scratch directory exists before the
// first import.
const std::filesystem::path source_dir = VELMAR_SOURCE_DIR;

std::set<std::string> station_files_in(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename() != "README.md") names.insert(entry.path().filename().string());
  return names;
}

TEST(ExampleStations, RegeneratedFromTheDatabaseByteForByte) {
  if (!std::filesystem::exists(expected_database_path))
    GTEST_SKIP() << "the example stations were made from " << expected_database_path
                 << " (Debian xtide-data 20191229-1.1), which is not installed";
  const std::string installed = sha256_of_file(expected_database_path);
  // An unreadable file gives an empty hash, so it is skipped here too.
  if (installed != expected_database_sha256)
    GTEST_SKIP() << "the installed " << expected_database_path << " has SHA-256 " << installed
                 << ", not " << expected_database_sha256
                 << " as when the example stations were made; rebuild them with "
                    "tools/velimport/make_example_stations.sh";
  ASSERT_TRUE(open_harmonic_database(expected_database_path));

  std::ifstream list(source_dir / "tools/velimport/example_stations.txt");
  ASSERT_TRUE(list);
  ScratchDirectory scratch;
  const auto stations = reference_stations();
  std::string name;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    const auto station = read_database_station(find_station(stations, name).record_number);
    ASSERT_TRUE(station) << name;
    import_station(*station, std::nullopt);
  }

  const std::filesystem::path checked_in = source_dir / "stations";
  // The name sets are compared first, so a missing or extra file stops the test before the loop,
  // which then finds every name in both directories.
  ASSERT_EQ(station_files_in(scratch.path()), station_files_in(checked_in));
  for (const auto& file : station_files_in(checked_in))
    EXPECT_EQ(read_file_bytes(scratch.path() / file), read_file_bytes(checked_in / file))
        << file << " differs from its regenerated copy";
}

}  // namespace
