// veltide's outputs as one set and its memory: a failure on the second output leaves every
// named file as it was and no temporary file behind; one file named by two options is
// refused; a temporary file of a killed veltide is removed by a later run into its folder
// once past the grace period (and one still fresh is left); and 100 years of one-minute
// values go out in bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The files of a folder, by name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VeltideOutputSet, AFailingOutputLeavesEveryNamedFileAsItWas) {
  ScratchDirectory scratch;
  copy_example_stations();
  write_file_bytes("old.png", "the old picture");
  write_file_bytes("old.csv", "the old table");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      // The calendar on a full disk, after the table and the picture are written.
      {"the last output on a full disk",
       {"--from", "2027-01-05", "--days", "3", "--format", "csv", "-o", "old.csv", "--png",
        "old.png", "--html", "/dev/full", "SEATTLE"}},
      // The picture on a full disk, the table before it.
      {"the second output on a full disk",
       {"--from", "2027-01-05", "--days", "3", "--format", "csv", "-o", "old.csv", "--png",
        "/dev/full", "SEATTLE"}},
      // The calendar into a folder that does not exist: refused before anything is written.
      {"an output in a missing folder",
       {"--from", "2027-01-05", "--days", "3", "-o", "old.csv", "--png", "old.png", "--html",
        "missing/calendar.html", "SEATTLE"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = veltide(c.arguments);
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    EXPECT_EQ(read_file_bytes("old.png"), "the old picture") << c.name;
    EXPECT_EQ(read_file_bytes("old.csv"), "the old table") << c.name;
    EXPECT_EQ(output_lines(run.err).size(), 1u) << c.name << ": " << run.err;
    for (const std::string& name : names_in(fs::current_path()))
      EXPECT_FALSE(name.starts_with(".velmar-"))
          << c.name << ": temporary file " << name << " left";
  }
  // The same outputs without the failing one are all written.
  const ProgramRun run = veltide({"--from", "2027-01-05", "--days", "3", "--format", "csv", "-o",
                                  "old.csv", "--png", "old.png", "SEATTLE"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(read_file_bytes("old.csv").starts_with("time,zone,event,value,"));
  EXPECT_TRUE(read_file_bytes("old.png").starts_with("\x89PNG"));
}

TEST(VeltideOutputSet, OneFileNamedTwiceIsAUsageError) {
  ScratchDirectory scratch;
  copy_example_stations();
  fs::create_directory("sub");
  const std::vector<std::vector<std::string>> cases = {
      {"-o", "x.svg", "--svg", "x.svg"},
      {"-o", "x.svg", "--svg", "./x.svg"},
      {"--svg", "sub/../x.svg", "--png", "x.svg"},
      {"--png", "x.png", "--html", "sub/../x.png"},
  };
  for (std::vector<std::string> arguments : cases) {
    arguments.insert(arguments.begin(), {"--from", "2027-01-05", "--days", "2"});
    arguments.push_back("SEATTLE");
    const ProgramRun run = veltide(arguments);
    EXPECT_EQ(run.status, 2) << arguments[5] << " " << arguments[7];
    EXPECT_NE(run.err.find("name the same file"), std::string::npos) << run.err;
    EXPECT_EQ(output_lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(names_in("sub").size(), 0u);
  }
  EXPECT_FALSE(fs::exists("x.svg"));
  EXPECT_FALSE(fs::exists("x.png"));
}

TEST(VeltideOutputSet, AKilledRunsTemporaryFileIsRemovedByALaterRunPastTheGracePeriod) {
  ScratchDirectory scratch;
  copy_example_stations();
  fs::create_directory("out");
  // What a veltide killed while writing leaves: a temporary file of the programs' naming,
  // held by nobody. One older than the grace period, one just made, and a file of another
  // name that only looks alike.
  write_file_bytes("out/.velmar-Ab12Cd", std::string(100000, 'x'));
  write_file_bytes("out/.velmar-Ef34Gh", "fresh");
  write_file_bytes("out/.velmar-not-ours", "kept");
  const timespec old_times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "out/.velmar-Ab12Cd", old_times, 0), 0);
  const ProgramRun run =
      veltide({"--from", "2027-01-05", "--days", "2", "-o", "out/table.txt", "SEATTLE"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(names_in("out"),
            (std::vector<std::string>{".velmar-Ef34Gh", ".velmar-not-ours", "table.txt"}));
}

TEST(VeltideMemory, HundredYearsOfOneMinuteValuesInBoundedMemory) {
  // AddressSanitizer keeps freed memory in quarantine: its resident sizes say nothing of
  // what the program holds.
  if (VELMAR_SANITIZED) GTEST_SKIP() << "peak memory is measured in the plain build only";
  ScratchDirectory scratch;
  copy_example_stations();
  // 52,596,000 rows, 4.8 GB of CSV.
  const int null_output = ::open("/dev/null", O_WRONLY);
  const ProgramRun run =
      run_program_with_output({VELTIDE_BINARY, "--from", "2000-01-01", "--days", "36525", "--step",
                               "1m", "--format", "csv", "SEATTLE"},
                              null_output, "");
  ::close(null_output);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.peak_kib, 64 * 1024) << "KiB resident";
}

}  // namespace
