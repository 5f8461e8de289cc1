// veltide and the database's index: the first run checks the file (every record read, in
// a child) and indexes it; the next run reads no full record but the station's own; a
// replaced file is checked and indexed anew. Record reads are counted by a library
// preloaded into veltide that notes each of libtcd's read_tide_record calls.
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

TEST(VeltideDatabaseIndex, IsBuiltOnceThenOnlyTheChosenRecordIsReadAndAReplacedFileIsIndexedAnew) {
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
  EXPECT_EQ(first.own, std::vector<int>{100});
  // The check read every station's record (twice: the list, then each station).
  EXPECT_GE(first.in_children, static_cast<int>(stations)) << "no check on the first run";
  ASSERT_EQ(directory_names(scratch.path() / "cache" / "velmar").size(), 1u);
  const fs::path index = scratch.path() / "cache" / "velmar" /
                         directory_names(scratch.path() / "cache" / "velmar").front();
  const std::string index_bytes = read_file_bytes(index);

  const RecordReads second = counted_run(one_day, second_out);
  EXPECT_EQ(second.own, std::vector<int>{100});
  EXPECT_EQ(second.in_children, 0) << "the index was not used";
  EXPECT_EQ(second_out, first_out);
  EXPECT_TRUE(read_file_bytes(index) == index_bytes);

  // Replaced by a copy of itself (a new inode and modification time): checked again.
  const fs::path replacement = scratch.path() / "replacement.tcd";
  fs::copy_file(expected_database_path, replacement);
  fs::rename(replacement, copy);
  const RecordReads third = counted_run(one_day, third_out);
  EXPECT_EQ(third.own, std::vector<int>{100});
  EXPECT_GE(third.in_children, static_cast<int>(stations)) << "the replaced file was not checked";
  EXPECT_EQ(third_out, first_out);
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
