// The database index: its text read back exactly, every damage or foreign text refused,
// the stored index used only under its own key, and the TCD index built from a check of
// the file, reused, and rebuilt when the file is replaced.
#include "tools/databases/database_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "extra/velimport/database_test_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// XDG_CACHE_HOME set to a folder of the scratch directory while it lives.
class ScratchCache {
 public:
  explicit ScratchCache(const fs::path& folder) : folder_(folder) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  ~ScratchCache() {
    if (had_) {
      setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }
  fs::path velmar() const { return folder_ / "velmar"; }

 private:
  fs::path folder_;
  std::string saved_;
  bool had_ = false;
};

DatabaseIndex sample_index() {
  DatabaseIndex index;
  index.database = IndexedDatabase::neaps;
  index.key = {"/some where/neaps.tcdb", 8903576, -1234567890123, 2049, 987654321};
  index.verdict = DatabaseVerdict::readable;
  index.content_sha256 = "00ff";
  IndexedStation a;
  a.record_number = 0;
  a.id = "ticon/brest-822-fra-uhslc_fd";
  a.name_utf8 = "Brest\twith a tab, a \\ and a\nline end, Caf\xc3\xa9";
  a.latitude_deg = 48.38286;
  a.longitude_deg = 0.1 + 0.2;  // 0.30000000000000004: only an exact writer keeps it
  a.region = "Bretagne";
  a.country = "France";
  a.datum_name = "LAT";
  IndexedStation b;
  b.record_number = 1;
  b.id = "noaa/9447130";
  b.name_utf8 = "";
  b.subordinate = true;
  b.current = true;
  b.reference_id = "noaa/9447130x";
  b.reference_record = -1;
  b.latitude_deg = -90;
  b.longitude_deg = -179.99999999999997;
  index.stations = {a, b};
  return index;
}

TEST(DatabaseIndexText, ReadsBackExactly) {
  const DatabaseIndex index = sample_index();
  const auto back = parse_index_text(index_text(index));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, index);
  DatabaseIndex empty;
  empty.key.path = "/x";
  EXPECT_EQ(parse_index_text(index_text(empty)), empty);
}

TEST(DatabaseIndexText, EveryCutOrAlteredByteAndEveryForeignTextIsRefused) {
  const std::string text = index_text(sample_index());
  for (std::size_t length = 0; length < text.size(); ++length)
    EXPECT_FALSE(parse_index_text(text.substr(0, length))) << "cut to " << length;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string altered = text;
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    EXPECT_FALSE(parse_index_text(altered)) << "byte " << at << " altered";
  }
  // Texts whose check line is right (FNV-1a 64 of the bytes before it, computed here) but
  // whose lines are another version's or not an index's.
  auto with_check = [](const std::string& body) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : body) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return body + "check\t" + hex + "\n";
  };
  const std::string body = text.substr(0, text.rfind("check\t"));
  EXPECT_TRUE(parse_index_text(with_check(body))) << "the test's check differs from the index's";
  std::string other_version = body;
  // The layout before the TCD stations' ids were kept.
  other_version.replace(0, std::string("velmar database index 2").size(),
                        "velmar database index 1");
  std::string miscounted = body;
  miscounted.replace(miscounted.find("stations\t2"), 11, "stations\t3");
  std::string bad_number = body;
  bad_number.replace(bad_number.find("48.38286"), 8, "48,38286");
  std::string bad_escape = body;
  bad_escape.replace(bad_escape.find("\\t"), 2, "\\q");
  for (const std::string& foreign :
       {std::string(), std::string("\n"), std::string("check\t0\n"), with_check(""),
        with_check(other_version), with_check(miscounted), with_check(bad_number),
        with_check(bad_escape), with_check("velmar database index 1\n"), std::string(4096, '\0'),
        read_file_bytes(std::string(VELMAR_SOURCE_DIR) + "/README.md")})
    EXPECT_FALSE(parse_index_text(foreign));
}

TEST(StoredIndex, IsUsedOnlyUnderItsOwnKeyAndKindAndADamagedFileIsNotTrusted) {
  ScratchDirectory scratch;
  ScratchCache cache(scratch.path() / "cache");
  const DatabaseIndex index = sample_index();
  ASSERT_TRUE(store_index(index));
  const auto file = index_file_path(index.key.path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->parent_path(), cache.velmar());
  EXPECT_TRUE(file->filename().string().starts_with("neaps.tcdb-"));
  // Nothing but the index itself is left in the folder (no temporary file).
  EXPECT_EQ(directory_names(cache.velmar()), std::vector<std::string>{file->filename().string()});
  EXPECT_EQ(read_stored_index(index.key, IndexedDatabase::neaps), index);
  EXPECT_FALSE(read_stored_index(index.key, IndexedDatabase::tcd));
  for (int changed = 0; changed < 4; ++changed) {
    DatabaseFileKey key = index.key;
    if (changed == 0) key.size_bytes += 1;
    if (changed == 1) key.modified_ns += 1;
    if (changed == 2) key.inode += 1;
    if (changed == 3) key.device += 1;
    EXPECT_FALSE(read_stored_index(key, IndexedDatabase::neaps)) << "key field " << changed;
  }
  // A file of another path that lands on this name (a copy, or a hash collision) is foreign.
  DatabaseIndex moved = index;
  moved.key.path = "/elsewhere/neaps.tcdb";
  fs::copy_file(*file, *index_file_path(moved.key.path));
  EXPECT_FALSE(read_stored_index(moved.key, IndexedDatabase::neaps));
  // Damaged in place.
  std::string bytes = read_file_bytes(*file);
  bytes[bytes.size() / 2] ^= 0x20;
  write_file_bytes(*file, bytes);
  EXPECT_FALSE(read_stored_index(index.key, IndexedDatabase::neaps));
}

TEST(StoredIndex, TemporaryFilesLeftByKilledProgramsAreRemovedWhenAnHourOld) {
  ScratchDirectory scratch;
  ScratchCache cache(scratch.path() / "cache");
  fs::create_directories(cache.velmar());
  const fs::path old_one = cache.velmar() / ".velmar-index-AbC123";
  const fs::path new_one = cache.velmar() / ".velmar-index-XyZ789";
  const fs::path other = cache.velmar() / "notes.txt";
  for (const fs::path& file : {old_one, new_one, other}) write_file_bytes(file, "partial");
  fs::last_write_time(old_one, fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_TRUE(store_index(sample_index()));
  EXPECT_FALSE(fs::exists(old_one));
  EXPECT_TRUE(fs::exists(new_one)) << "one that a running store may be writing";
  EXPECT_TRUE(fs::exists(other));
}

TEST(StoredIndex, ACacheThatCannotBeWrittenIsNoFailure) {
  ScratchDirectory scratch;
  write_file_bytes(scratch.path() / "not-a-folder", "x");
  ScratchCache cache(scratch.path() / "not-a-folder");
  EXPECT_FALSE(store_index(sample_index()));
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  setenv("HOME", scratch.path().c_str(), 1);
  EXPECT_EQ(index_cache_directory(), scratch.path() / ".cache" / "velmar");
}

TEST(HarmonicDatabaseIndex, ListsWhatTheReaderListsIsReusedAndIsRebuiltForAReplacedFile) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<StationSummary> listed = database_stations();
  ScratchDirectory scratch;
  ScratchCache cache(scratch.path() / "cache");
  const fs::path copy = scratch.path() / "copy.tcd";
  fs::copy_file(expected_database_path, copy);
  const DatabaseIndex built = harmonic_database_index(copy.string());
  ASSERT_EQ(built.verdict, DatabaseVerdict::readable);
  const std::vector<StationSummary> summaries = indexed_summaries(built);
  ASSERT_EQ(summaries.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i].name_utf8);
    EXPECT_EQ(summaries[i].record_number, listed[i].record_number);
    EXPECT_EQ(summaries[i].name_utf8, listed[i].name_utf8);
    EXPECT_EQ(summaries[i].subordinate, listed[i].subordinate);
    EXPECT_EQ(summaries[i].reference_record, listed[i].reference_record);
    EXPECT_EQ(summaries[i].latitude_deg, listed[i].latitude_deg);
    EXPECT_EQ(summaries[i].longitude_deg, listed[i].longitude_deg);
    EXPECT_EQ(summaries[i].level_units, listed[i].level_units);
    EXPECT_EQ(summaries[i].datum_name, listed[i].datum_name);
    EXPECT_EQ(built.stations[i].current, listed[i].level_units.starts_with("knots"));
  }

  // The next call takes the stored index: one altered under the same key is what it gets.
  DatabaseIndex planted = built;
  planted.stations.resize(1);
  planted.stations[0].name_utf8 = "Planted";
  ASSERT_TRUE(store_index(planted));
  EXPECT_EQ(harmonic_database_index(copy.string()), planted);

  // The file replaced by a damaged one (a new inode, size and time): indexed anew.
  const std::string original = read_file_bytes(copy);
  const fs::path replacement = scratch.path() / "replacement.tcd";
  write_file_bytes(replacement, original.substr(0, original.size() / 2));
  fs::rename(replacement, copy);
  const DatabaseIndex damaged = harmonic_database_index(copy.string());
  EXPECT_EQ(damaged.verdict, DatabaseVerdict::damaged);
  EXPECT_TRUE(damaged.stations.empty());
  // The verdict is kept too: the next run needs no check.
  EXPECT_EQ(read_stored_index(damaged.key, IndexedDatabase::tcd), damaged);
  // Put back whole: readable again, with every station.
  write_file_bytes(replacement, original);
  fs::rename(replacement, copy);
  EXPECT_EQ(harmonic_database_index(copy.string()).stations, built.stations);

  // Not a regular file: not a TCD file, and nothing stored.
  EXPECT_EQ(harmonic_database_index(scratch.path().string()).verdict, DatabaseVerdict::not_tcd);
}

}  // namespace
