// veltide and the database's index and record cache: the first run checks the file (every
// record read, in a child, which keeps them in the record cache) and indexes it; no run
// reads a record through libtcd itself, the station's own coming from the record cache; a
// replaced file is checked and indexed anew; a damaged record cache is read through anew
// and stored again. Record reads are counted by a library preloaded into veltide that notes
// each of libtcd's read_tide_record calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/record_cache.h"

namespace {

namespace fs = std::filesystem;

// The full record reads of one run: veltide's own, and those of the check's child.
struct RecordReads {
  std::vector<int> own;
  int in_children = 0;
};

// Runs veltide with the counter preloaded; the reads it made.
RecordReads counted_run(const std::vector<std::string>& arguments, std::string& out) {
  const fs::path reads = fs::current_path() / "reads.txt";
  fs::remove(reads);
  setenv("VELMAR_RECORD_READS", reads.c_str(), 1);
  setenv("LD_PRELOAD", RECORD_READ_COUNTER, 1);
  // A sanitized veltide accepts a library preloaded before its runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string saved_asan = asan ? asan : "";
  setenv("ASAN_OPTIONS", (saved_asan + ":verify_asan_link_order=0").c_str(), 1);
  const ProgramRun run = veltide(arguments);
  unsetenv("LD_PRELOAD");
  unsetenv("VELMAR_RECORD_READS");
  if (asan) {
    setenv("ASAN_OPTIONS", saved_asan.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  EXPECT_EQ(run.status, 0) << run.err;
  out = run.out;
  RecordReads counted;
  std::istringstream lines(fs::exists(reads) ? read_file_bytes(reads) : "");
  int pid = 0, parent = 0, record = 0;
  while (lines >> pid >> parent >> record) {
    if (parent == getpid()) {
      counted.own.push_back(record);
    } else {
      ++counted.in_children;
    }
  }
  return counted;
}

TEST(VeltideDatabaseIndex,
     IsBuiltOnceThenNoRecordIsReadThroughLibtcdAndAReplacedFileIsIndexedAnew) {
  SKIP_WITHOUT_DATABASE();
  const std::size_t stations = database_stations().size();
  ScratchDirectory scratch;
  setenv("XDG_CACHE_HOME", (scratch.path() / "cache").c_str(), 1);
  const fs::path copy = scratch.path() / "copy.tcd";
  fs::copy_file(expected_database_path, copy);
  // Woods Hole, Buzzards Bay is record 100 of the database (velimport --list "woods hole").
  const std::vector<std::string> one_day = {"--db",   copy.string(), "--from",    "2027-01-05",
                                            "--days", "1",           "Woods Hole"};
  std::string first_out, second_out, third_out;

  const RecordReads first = counted_run(one_day, first_out);
  EXPECT_EQ(first.own, std::vector<int>{});
  // The check read every station's record (twice: the list, then each station).
  EXPECT_GE(first.in_children, static_cast<int>(stations)) << "no check on the first run";
  // The index and the record cache.
  const fs::path folder = scratch.path() / "cache" / "velmar";
  ASSERT_EQ(directory_names(folder).size(), 2u);
  fs::path index, records;
  for (const std::string& name : directory_names(folder))
    (name.ends_with(".index") ? index : records) = folder / name;
  ASSERT_TRUE(records.string().ends_with(".records")) << records;
  const std::string index_bytes = read_file_bytes(index);

  const RecordReads second = counted_run(one_day, second_out);
  EXPECT_EQ(second.own, std::vector<int>{});
  EXPECT_EQ(second.in_children, 0) << "the index was not used";
  EXPECT_EQ(second_out, first_out);
  EXPECT_TRUE(read_file_bytes(index) == index_bytes);

  // Replaced by a copy of itself (a new inode and modification time): checked again.
  const fs::path replacement = scratch.path() / "replacement.tcd";
  fs::copy_file(expected_database_path, replacement);
  fs::rename(replacement, copy);
  const RecordReads third = counted_run(one_day, third_out);
  EXPECT_EQ(third.own, std::vector<int>{});
  EXPECT_GE(third.in_children, static_cast<int>(stations)) << "the replaced file was not checked";
  EXPECT_EQ(third_out, first_out);

  // The station by its record number: from the record cache alone, index or no index.
  const std::vector<std::string> by_number = {"--db",   copy.string(), "--from", "2027-01-05",
                                              "--days", "1",           "#100"};
  std::string number_out;
  EXPECT_EQ(counted_run(by_number, number_out).own, std::vector<int>{});
  EXPECT_EQ(number_out, first_out);
  const std::string third_index_bytes = read_file_bytes(index);
  fs::remove(index);
  EXPECT_EQ(counted_run(by_number, number_out).own, std::vector<int>{});
  EXPECT_EQ(number_out, first_out);
  write_file_bytes(index, third_index_bytes);

  // The record cache cut short, or a byte of Woods Hole's record altered: refused, the
  // records read through libtcd once more (by veltide itself: the index is sound) and stored
  // again, the same output; the next run reads none.
  const std::string records_bytes = read_file_bytes(records);
  const auto key = database_file_key(copy.string());
  ASSERT_TRUE(key);
  auto cache = open_record_cache(records, *key);
  ASSERT_TRUE(cache);
  const auto woods_hole_byte =
      static_cast<std::size_t>(cache->offsets[100] + cache->offsets[101]) / 2;
  close_record_cache(*cache);
  for (const bool cut : {true, false}) {
    SCOPED_TRACE(cut ? "cut short" : "altered");
    std::string damaged = records_bytes;
    if (cut) {
      damaged.resize(damaged.size() / 2);
    } else {
      damaged[woods_hole_byte] = static_cast<char>(damaged[woods_hole_byte] ^ 1);
    }
    write_file_bytes(records, damaged);
    for (const auto* arguments : {&one_day, &by_number}) {
      std::string out;
      const RecordReads rebuilt = counted_run(*arguments, out);
      EXPECT_GE(rebuilt.own.size(), stations) << "the damaged cache was trusted";
      EXPECT_EQ(rebuilt.in_children, 0);
      EXPECT_EQ(out, first_out);
      EXPECT_TRUE(read_file_bytes(records) == records_bytes);
      EXPECT_EQ(counted_run(*arguments, out).own, std::vector<int>{});
      EXPECT_EQ(out, first_out);
      write_file_bytes(records, damaged);
    }
  }
  // Its list of stations altered: a lookup by name reads the index instead and the records
  // through libtcd, and stores the cache again.
  std::string damaged_list = records_bytes;
  damaged_list[damaged_list.size() - 20] =
      static_cast<char>(damaged_list[damaged_list.size() - 20] ^ 1);
  write_file_bytes(records, damaged_list);
  std::string list_out;
  EXPECT_GE(counted_run(one_day, list_out).own.size(), stations);
  EXPECT_EQ(list_out, first_out);
  EXPECT_TRUE(read_file_bytes(records) == records_bytes);
  EXPECT_EQ(counted_run(one_day, list_out).own, std::vector<int>{});
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
