// The record cache: every station of xtide-data read back from it exactly as libtcd reads
// it (every double the same), and its list of stations as libtcd lists them; a cache of
// another key, cut short or altered anywhere refused, never read as a station.
#include "tools/databases/record_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "extra/velimport/database_test_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string database_name = fs::path(expected_database_path).filename().string();

// The records of the installed database, read once through libtcd.
const std::map<int, CachedRecord>& installed_records() {
  static const std::map<int, CachedRecord> records = database_records(database_stations());
  return records;
}

TEST(RecordCache, EveryStationReadsBackAsLibtcdReadsIt) {
  SKIP_WITHOUT_DATABASE();
  const auto key = database_file_key(expected_database_path);
  ASSERT_TRUE(key);
  ScratchDirectory scratch;
  const fs::path file = scratch.path() / "records";
  const std::vector<StationSummary> stations = database_stations();
  write_file_bytes(file, record_cache_bytes(*key, installed_records(), stations));
  auto cache = open_record_cache(file, *key);
  ASSERT_TRUE(cache);
  ASSERT_GT(stations.size(), 5000u);
  const auto listed = read_cached_summaries(*cache);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const StationSummary& a = (*listed)[i];
    const StationSummary& b = stations[i];
    SCOPED_TRACE(b.name_utf8);
    EXPECT_EQ(a.record_number, b.record_number);
    EXPECT_EQ(a.name_utf8, b.name_utf8);
    EXPECT_EQ(a.level_units, b.level_units);
    EXPECT_EQ(a.datum_name, b.datum_name);
    EXPECT_EQ(a.subordinate, b.subordinate);
    EXPECT_EQ(a.reference_record, b.reference_record);
    EXPECT_EQ(a.latitude_deg, b.latitude_deg);
    EXPECT_EQ(a.longitude_deg, b.longitude_deg);
    EXPECT_EQ(a.station_id, b.station_id);
  }
  std::size_t references = 0;
  for (const StationSummary& s : stations) {
    SCOPED_TRACE(s.name_utf8);
    CachedRecord record;
    ASSERT_EQ(read_cached_record(*cache, s.record_number, database_name, record),
              CachedRecordRead::found);
    // Read through libtcd afresh, not from the map the cache was written from.
    if (s.subordinate) {
      ASSERT_FALSE(record.reference);
      ASSERT_TRUE(record.subordinate);
      EXPECT_EQ(*record.subordinate, *read_database_subordinate(s.record_number));
    } else {
      ASSERT_FALSE(record.subordinate);
      ASSERT_TRUE(record.reference);
      const DatabaseStation through_libtcd = *read_database_station(s.record_number);
      EXPECT_EQ(*record.reference, through_libtcd);
      EXPECT_FALSE(through_libtcd.constituents.empty());
      ++references;
    }
  }
  EXPECT_GT(references, 1000u);
  CachedRecord none;
  EXPECT_EQ(read_cached_record(*cache, -1, database_name, none), CachedRecordRead::none);
  EXPECT_EQ(
      read_cached_record(*cache, static_cast<int>(cache->offsets.size()), database_name, none),
      CachedRecordRead::none);
  close_record_cache(*cache);
}

TEST(RecordCache, AnotherKeyADamagedOrCutShortFileIsRefused) {
  SKIP_WITHOUT_DATABASE();
  const auto key = database_file_key(expected_database_path);
  ASSERT_TRUE(key);
  // Two stations are enough: Seattle (a reference) and a subordinate.
  std::map<int, CachedRecord> two;
  const CachedRecord* subordinate = nullptr;
  for (const auto& [number, record] : installed_records())
    if (record.subordinate && !subordinate) {
      two.emplace(number, record);
      subordinate = &record;
    }
  ASSERT_TRUE(subordinate);
  const int sub_number = subordinate->subordinate->record_number;
  two.emplace(787, installed_records().at(787));
  std::vector<StationSummary> two_listed;
  for (const StationSummary& s : database_stations())
    if (two.contains(s.record_number)) two_listed.push_back(s);
  ASSERT_EQ(two_listed.size(), 2u);
  const std::string bytes = record_cache_bytes(*key, two, two_listed);
  ScratchDirectory scratch;
  const fs::path file = scratch.path() / "records";
  // Whether the file opens and its list reads.
  auto opened = [&](const std::string& content, const DatabaseFileKey& k) {
    write_file_bytes(file, content);
    auto cache = open_record_cache(file, k);
    const bool sound = cache && read_cached_summaries(*cache);
    if (cache) close_record_cache(*cache);
    return sound;
  };
  ASSERT_TRUE(opened(bytes, *key));

  // Another state of the database file, in each part of its key.
  for (int part = 0; part < 5; ++part) {
    SCOPED_TRACE(part);
    DatabaseFileKey other = *key;
    if (part == 0) other.path += "x";
    if (part == 1) ++other.size_bytes;
    if (part == 2) ++other.modified_ns;
    if (part == 3) ++other.device;
    if (part == 4) ++other.inode;
    EXPECT_FALSE(opened(bytes, other));
  }
  // Cut short anywhere, or longer: refused whole (the offsets end where the file ends).
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{200}, bytes.size() - 1})
    EXPECT_FALSE(opened(bytes.substr(0, size), *key)) << size;
  EXPECT_FALSE(opened(bytes + "x", *key));

  // Any one byte altered: the header refuses the file; a record, that record alone; the list,
  // the list alone.
  write_file_bytes(file, bytes);
  auto cache = open_record_cache(file, *key);
  ASSERT_TRUE(cache);
  const std::size_t records_start = static_cast<std::size_t>(cache->offsets.front());
  const std::size_t sub_start = static_cast<std::size_t>(cache->offsets[std::size_t(sub_number)]);
  const std::size_t sub_end = static_cast<std::size_t>(cache->offsets[std::size_t(sub_number) + 1]);
  const std::size_t list_start = static_cast<std::size_t>(cache->offsets.back());
  close_record_cache(*cache);
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    std::string altered = bytes;
    altered[at] = static_cast<char>(altered[at] ^ 0x20);
    write_file_bytes(file, altered);
    auto damaged = open_record_cache(file, *key);
    if (at < records_start) {
      EXPECT_FALSE(damaged) << at;
      continue;
    }
    ASSERT_TRUE(damaged) << at;
    const bool in_sub = at >= sub_start && at < sub_end;
    const bool in_list = at >= list_start;
    CachedRecord record;
    EXPECT_EQ(read_cached_record(*damaged, sub_number, database_name, record),
              in_sub ? CachedRecordRead::damaged : CachedRecordRead::found)
        << at;
    EXPECT_EQ(read_cached_record(*damaged, 787, database_name, record),
              in_sub || in_list ? CachedRecordRead::found : CachedRecordRead::damaged)
        << at;
    EXPECT_EQ(read_cached_summaries(*damaged).has_value(), !in_list) << at;
    close_record_cache(*damaged);
  }
  // A record number between the two holds no station.
  write_file_bytes(file, bytes);
  cache = open_record_cache(file, *key);
  ASSERT_TRUE(cache);
  CachedRecord record;
  EXPECT_EQ(read_cached_record(*cache, 786, database_name, record), CachedRecordRead::none);
  ASSERT_EQ(read_cached_record(*cache, 787, database_name, record), CachedRecordRead::found);
  EXPECT_EQ(record.reference->name_utf8, "Seattle, Puget Sound, Washington");
  EXPECT_EQ(record.reference->provenance.database, database_name);
  close_record_cache(*cache);
}

}  // namespace

namespace {

// Storing a cache file removes the index and record cache files of databases that are gone,
// and leaves those of databases still there and files that are not ours.
TEST(RecordCache, StoringRemovesTheCacheFilesOfDatabasesThatAreGone) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const char* old_cache = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old_cache ? old_cache : "";
  setenv("XDG_CACHE_HOME", (scratch.path() / "cache").c_str(), 1);
  const fs::path folder = scratch.path() / "cache" / "velmar";
  const fs::path kept = scratch.path() / "kept.tcd";
  const fs::path gone = scratch.path() / "gone.tcd";
  fs::copy_file(expected_database_path, kept);
  fs::copy_file(expected_database_path, gone);
  ASSERT_EQ(harmonic_database_index(gone.string()).verdict, DatabaseVerdict::readable);
  ASSERT_EQ(directory_names(folder).size(), 2u);  // its index and its record cache
  write_file_bytes(folder / "notes.index", "path\tnot ours\n");
  write_file_bytes(folder / "other.records", std::string(100, 'x'));
  fs::remove(gone);
  ASSERT_EQ(harmonic_database_index(kept.string()).verdict, DatabaseVerdict::readable);
  std::vector<std::string> names = directory_names(folder);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 4u) << testing::PrintToString(names);
  EXPECT_TRUE(names[0].starts_with("kept.tcd-")) << names[0];
  EXPECT_TRUE(names[1].starts_with("kept.tcd-")) << names[1];
  EXPECT_EQ(names[2], "notes.index");
  EXPECT_EQ(names[3], "other.records");
  if (old_cache) {
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

}  // namespace
