// velimport with a damaged database (a copy of the installed one cut short or with bytes
// altered): a message and status 1, never libtcd's assertion, a core dump or a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/velimport/velimport_run.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// XORs `count` bytes with 0x5A, starting at the given fraction of the file. Since 0x5A is not
// zero, each of those bytes really changes, while the size stays the same. The range must end
// within the string: the loop does not check.
std::string flipped(std::string bytes, double at_fraction, std::size_t count) {
  const auto first = static_cast<std::size_t>(static_cast<double>(bytes.size()) * at_fraction);
  for (std::size_t i = first; i < first + count; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  return bytes;
}

std::string random_bytes(std::size_t count) {
  std::mt19937 generator(1);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Keeps the leading part, the length rounded down: 0.9 of 1005 bytes leaves 904.
std::string cut(const std::string& bytes, double fraction) {
  return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
}

TEST(DamagedDatabase, GivesAMessageAndStatus1AndChangesNoFile) {
  SKIP_WITHOUT_DATABASE();
  const std::string original = read_file_bytes(expected_database_path);
  const std::size_t text_header = original.find("[END OF ASCII HEADER DATA]");
  ASSERT_NE(text_header, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const char* damaged = " is damaged: its records cannot be read";
  const char* not_tcd = " as a harmonic constants database";
  const std::vector<Case> cases = {
      {"empty", "", damaged},
      {"cut to a tenth", cut(original, 0.1), damaged},
      {"cut to half its size", cut(original, 0.5), damaged},
      {"cut just before its end", cut(original, 0.9), damaged},
      {"one byte short", original.substr(0, original.size() - 1), damaged},
      {"random bytes", random_bytes(original.size()), not_tcd},
      {"64 bytes altered three quarters in", flipped(original, 0.75, 64), damaged},
      {"4 KiB altered a quarter in", flipped(original, 0.25, 4096), damaged},
      {"4 KiB altered half way", flipped(original, 0.5, 4096), damaged},
      {"its binary header altered",
       flipped(original,
               static_cast<double>(text_header + 30) / static_cast<double>(original.size()), 256),
       not_tcd},
  };
  ScratchDirectory cache;
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    const fs::path copy = scratch.path().string() + ".tcd";
    write_file_bytes(copy, c.bytes);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list", "seattle"}, {"seattle"}, {"--near", "47.6,-122.3"}}) {
      std::vector<std::string> with_db = {"--db", copy.string()};
      with_db.insert(with_db.end(), arguments.begin(), arguments.end());
      const ProgramRun run = velimport(with_db);
      EXPECT_EQ(run.status, 1) << arguments[0] << "\n" << run.err;
      EXPECT_EQ(run.err, "velimport: " + (c.message == damaged
                                              ? copy.string() + c.message +
                                                    " (the file is cut short or altered; reinstall "
                                                    "it, or name another with --db FILE)\n"
                                              : "cannot read " + copy.string() + c.message + "\n"));
      EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    EXPECT_TRUE(read_file_bytes(copy) == c.bytes) << "the database was written to";
    fs::remove(copy);
  }
}

}  // namespace
