// cmake --install into a scratch prefix: exactly the programs, the manual pages, the
// documents and the example stations; the installed programs run, man finds their pages,
// and the example stations are the checkout's byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/install/installed_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, PutsTheProgramsPagesDocumentsAndStationsUnderThePrefix) {
  ScratchDirectory scratch;
  const fs::path prefix = scratch.path() / "prefix";
  const ProgramRun install = run_program_headless(
      {CMAKE_COMMAND_PATH, "--install", VELMAR_BINARY_DIR, "--prefix", prefix.string()}, "");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_EQ(files_under(prefix), expected_installed_files());

  for (const char* program : {"velmar", "velcon", "velimport", "velprint", "veltide", "velfit"}) {
    const ProgramRun version =
        run_program_headless({(prefix / "bin" / program).string(), "--version"}, "");
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.out, std::string(program) + " " VELMAR_VERSION "\n");
  }
  // man looks each page up by name in the prefix's manual tree, as it does in /usr.
  for (const std::string& source : manual_page_sources()) {
    const std::string page = source.substr(0, source.size() - 2);
    const ProgramRun where = run_program_headless(
        {"/usr/bin/man", "--manpath", (prefix / "share/man").string(), "-w", page}, "");
    EXPECT_EQ(where.out, (prefix / "share/man/man1" / (source + ".gz")).string() + "\n")
        << page << ": " << where.err;
  }
  for (const std::string& station : example_station_files()) {
    EXPECT_EQ(read_file_bytes(prefix / "share/velmar/stations" / station),
              read_file_bytes(fs::path(VELMAR_SOURCE_DIR) / "stations" / station))
        << station;
  }
  EXPECT_EQ(read_file_bytes(prefix / "share/doc/velmar/README.md"),
            read_file_bytes(fs::path(VELMAR_SOURCE_DIR) / "README.md"));
}

// The installed example stations are what a user copies to start: velmar predicts from a
// copy of them.
TEST(Install, VelmarRunsOnACopyOfTheInstalledStations) {
  ScratchDirectory scratch;
  const fs::path prefix = scratch.path() / "prefix";
  ASSERT_EQ(
      run_program_headless(
          {CMAKE_COMMAND_PATH, "--install", VELMAR_BINARY_DIR, "--prefix", prefix.string()}, "")
          .status,
      0);
  const fs::path stations = scratch.path() / "stations";
  fs::copy(prefix / "share/velmar/stations", stations);
  // Start-up, the notice, Seattle for one day, no factors, the high and low waters shown and
  // printed, no other report and no other case.
  const ProgramRun run = run_program_headless(
      {(prefix / "bin/velmar").string(), "--printer", "out.prn"},
      "x SEATTLE.TID\n1990/01/01\n1990/01/01\nN\nY\nY\nxN\nN\nN\nN\n", stations);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const ProgramRun text =
      run_program_headless({(prefix / "bin/velprint").string(), "out.prn"}, "", stations);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("SEATTLE"), std::string::npos) << text.out;
}

// The installed velimport reads the world tide database where scripts/install-packages (or
// the README's one command) put it, as the built one does.
TEST(Install, InstalledVelimportImportsFromTheWorldTideDatabase) {
  const char* named = std::getenv("VELMAR_NEAPS_DIR");
  const fs::path neaps = named && *named ? named : "/usr/local/share/velmar/neaps";
  if (!fs::is_directory(neaps / "node_modules/@neaps/tide-database"))
    GTEST_SKIP() << "@neaps/tide-database is not installed in " << neaps;
  ScratchDirectory scratch;
  const fs::path prefix = scratch.path() / "prefix";
  ASSERT_EQ(
      run_program_headless(
          {CMAKE_COMMAND_PATH, "--install", VELMAR_BINARY_DIR, "--prefix", prefix.string()}, "")
          .status,
      0);
  const fs::path stations = scratch.path() / "stations";
  fs::create_directory(stations);
  const ProgramRun run = run_program_headless(
      {(prefix / "bin/velimport").string(), "--db", "neaps", "Brest"}, "", stations);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("stored in BREST.TID"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(stations / "BREST.TID"));
}

// The install script into a scratch prefix, as a user runs it from a clone: it builds the
// programs and installs them, and a shell whose PATH holds the prefix's bin runs veltide by
// its bare name from another folder, and man finds its page. Without --prefix a user's
// programs go under ~/.local.
TEST(InstallScript, PutsTheProgramsOnThePathOfTheShell) {
  ScratchDirectory scratch;
  const fs::path prefix = scratch.path() / "prefix";
  const std::string environment = "VELMAR_BUILD_DIR=" + std::string(VELMAR_BINARY_DIR);
  const ProgramRun install = run_program_headless(
      {"/usr/bin/env", environment, std::string(VELMAR_SOURCE_DIR) + "/scripts/install", "--prefix",
       prefix.string()},
      "");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_TRUE(install.out.starts_with("Installed velmar, velcon, veltide, velimport, velprint"))
      << install.out;
  EXPECT_EQ(files_under(prefix), expected_installed_files());

  const fs::path elsewhere = scratch.path() / "elsewhere";
  fs::create_directory(elsewhere);
  const std::string path = "PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin";
  const ProgramRun boston = run_program_headless(
      {"/usr/bin/env", "-i", path, "HOME=" + scratch.path().string(), "/bin/sh", "-c",
       "command -v veltide && veltide --from 2027-01-05 --days 1 Boston"},
      "", elsewhere);
  if (!fs::exists("/usr/share/xtide")) GTEST_SKIP() << "xtide-data is not installed";
  ASSERT_EQ(boston.status, 0) << boston.out << boston.err;
  const std::vector<std::string> lines = output_lines(boston.out);
  ASSERT_GE(lines.size(), 3u) << boston.out;
  EXPECT_EQ(lines[0], (prefix / "bin" / "veltide").string());
  EXPECT_EQ(lines[1], "Boston, Boston Harbor, Massachusetts");
  EXPECT_NE(boston.out.find("Tuesday 2027-01-05"), std::string::npos) << boston.out;
  const ProgramRun page = run_program_headless(
      {"/usr/bin/man", "--manpath", (prefix / "share/man").string(), "-w", "veltide"}, "");
  EXPECT_EQ(page.out, (prefix / "share/man/man1/veltide.1.gz").string() + "\n") << page.err;

  // A user's default is ~/.local (root's, /usr/local, is not tried here).
  if (geteuid() != 0) {
    const fs::path home = scratch.path() / "home";
    fs::create_directory(home);
    const ProgramRun user =
        run_program_headless({"/usr/bin/env", environment, "HOME=" + home.string(),
                              std::string(VELMAR_SOURCE_DIR) + "/scripts/install"},
                             "");
    EXPECT_EQ(user.status, 0) << user.err;
    EXPECT_TRUE(fs::exists(home / ".local/bin/veltide"));
  }

  // Bad use is refused before anything is built or installed.
  const ProgramRun bad =
      run_program_headless({std::string(VELMAR_SOURCE_DIR) + "/scripts/install", "--prefix"}, "");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(output_lines(bad.err).front(), "scripts/install: --prefix needs a folder");
}

}  // namespace
