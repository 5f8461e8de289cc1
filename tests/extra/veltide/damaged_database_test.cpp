// veltide with a damaged or foreign database (copies of the installed one cut, emptied,
// with bytes altered, random bytes, a text file): one line on standard error, status 1,
// no core dump, no line of libtcd's and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string flipped(std::string bytes, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  return bytes;
}

std::string random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

TEST(VeltideDamagedDatabase, EachIsOneLineWithStatus1AndWritesNothing) {
  SKIP_WITHOUT_DATABASE();
  const std::string original = read_file_bytes(expected_database_path);
  const std::size_t half = original.size() / 2;
  const std::size_t header_end = original.find("[END OF ASCII HEADER DATA]");
  ASSERT_NE(header_end, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
    bool damaged;  // else: not a TCD file at all
  };
  const std::vector<Case> cases = {
      // The probe's case: libtcd's assertion ended veltide with status 134.
      {"cut to 1,000,000 bytes", original.substr(0, 1000000), true},
      {"one byte short", original.substr(0, original.size() - 1), true},
      {"cut to half", original.substr(0, half), true},
      {"emptied", "", true},
      {"4 KiB altered half way", flipped(original, half, 4096), true},
      {"64 bytes altered three quarters in", flipped(original, original.size() / 4 * 3, 64), true},
      {"its binary header altered", flipped(original, header_end + 30, 256), false},
      {"random bytes", random_bytes(original.size(), 30), false},
      {"its text header alone", original.substr(0, header_end), false},
      {"a text file", "# not a database\nSeattle 47.6 -122.3\n", false},
  };
  ScratchDirectory scratch;
  setenv("XDG_CACHE_HOME", (scratch.path() / "cache").c_str(), 1);
  const fs::path work = scratch.path() / "work";
  fs::create_directory(work);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = scratch.path() / "copy.tcd";
    // A new file each time (new inode): never the index of the case before.
    fs::remove(copy);
    write_file_bytes(copy, c.bytes);
    const std::string line =
        "veltide: " +
        (c.damaged ? copy.string() +
                         " is damaged: its records cannot be read (the file is cut "
                         "short or altered; reinstall it, or name another with "
                         "--db FILE)\n"
                   : "cannot read " + copy.string() + " as a harmonic constants database\n");
    // Twice: the first run checks the file, the second takes the index's verdict.
    for (int run_number = 0; run_number < 2; ++run_number) {
      write_file_bytes(work / "out.txt", "kept");
      const ProgramRun run =
          veltide({"--db", copy.string(), "--days", "1", "-o", "out.txt", "Woods Hole"}, work);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.err, line);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(read_file_bytes(work / "out.txt"), "kept");
      EXPECT_EQ(directory_names(work), std::vector<std::string>{"out.txt"}) << "a core dump?";
    }
    EXPECT_TRUE(read_file_bytes(copy) == c.bytes) << "the database was written to";
  }
  // No file, and a folder.
  for (const auto& [path, words] :
       {std::pair{scratch.path() / "missing.tcd", std::string(": there is no such file")},
        std::pair{work, std::string(": it is a folder, not a harmonic constants database")}}) {
    const ProgramRun run = veltide({"--db", path.string(), "Woods Hole"}, work);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "veltide: cannot read " + path.string() + words + "\n");
  }
}

}  // namespace
