// The Debian package CPack makes (cpack -G DEB, into a scratch directory): its files, their
// owners and modes (dpkg-deb -c), its control fields (dpkg-deb -f), the copyright file's
// attribution of the example stations, and no error from lintian.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/install/installed_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

bool have(const char* program) { return access(program, X_OK) == 0; }

ProgramRun shell(const std::string& command) {
  return run_program_headless({"/bin/sh", "-c", command}, "");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string field(const fs::path& package, const std::string& name) {
  const ProgramRun run =
      run_program_headless({"/usr/bin/dpkg-deb", "-f", package.string(), name}, "");
  return run.out.empty() ? "" : run.out.substr(0, run.out.size() - 1);
}

// The package holds what cmake --install installs, under /usr, owned by root, programs
// executable and everything else read-only for all but root.
void check_files(const fs::path& package) {
  const ProgramRun listing =
      run_program_headless({"/usr/bin/dpkg-deb", "-c", package.string()}, "");
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> files;
  for (const std::string& line : lines_of(listing.out)) {
    // drwxr-xr-x root/root 0 2026-12-22 11:35 ./usr/bin/
    std::istringstream columns(line);
    std::string mode, owner, size, date, time, path;
    columns >> mode >> owner >> size >> date >> time;
    std::getline(columns >> std::ws, path);
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x") << line;
      continue;
    }
    ASSERT_TRUE(path.starts_with("./usr/")) << line;
    path = path.substr(6);
    EXPECT_EQ(mode, path.starts_with("bin/") ? "-rwxr-xr-x" : "-rw-r--r--") << line;
    files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, expected_installed_files());
}

// By hand from what the programs link: the console's ncurses (and its terminfo library),
// velprint's cairo and FreeType, velimport's libtcd, and the C and C++ run-time libraries.
void check_control_fields(const fs::path& package) {
  EXPECT_EQ(field(package, "Package"), "velmar");
  EXPECT_EQ(field(package, "Version"), VELMAR_VERSION);
  EXPECT_EQ(field(package, "Section"), "science");
  EXPECT_EQ(field(package, "Priority"), "optional");
  EXPECT_FALSE(field(package, "Maintainer").empty());
  EXPECT_TRUE(field(package, "Description").starts_with("tide and tidal-current predictions"));

  std::vector<std::string> depends;
  std::istringstream entries(field(package, "Depends"));
  for (std::string entry; std::getline(entries >> std::ws, entry, ',');)
    depends.push_back(entry.substr(0, entry.find(' ')));
  std::sort(depends.begin(), depends.end());
  EXPECT_EQ(depends, (std::vector<std::string>{"libc6", "libcairo2", "libfreetype6", "libgcc-s1",
                                               "libncursesw6", "libnettle8", "libstdc++6",
                                               "libtcd0", "libtinfo6"}))
      << field(package, "Depends");
  EXPECT_EQ(field(package, "Recommends"), "xtide-data, fonts-dejavu-core");
  EXPECT_EQ(field(package, "Suggests"), "nodejs, npm");
}

void check_copyright(const fs::path& package) {
  const ProgramRun copyright = shell("/usr/bin/dpkg-deb --fsys-tarfile '" + package.string() +
                                     "' | tar -xOf - ./usr/share/doc/velmar/copyright");
  ASSERT_EQ(copyright.status, 0) << copyright.err;
  EXPECT_TRUE(copyright.out.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  // NOAA's attribution as the stations' README words it, folded onto the file's lines.
  std::string flat;
  for (const char c : copyright.out) {
    if (c == '\n') {
      flat += ' ';
    } else if (c != ' ' || (!flat.empty() && flat.back() != ' ')) {
      flat += c;
    }
  }
  for (const char* words :
       {"Harmonic constants: NOAA National Ocean Service (NOS), Center for Operational "
        "Oceanographic Products and Services, via XTide's harmonics-dwf-20191229 database.",
        "Files: usr/share/velmar/stations/*", "License: public-domain", "NOT FOR NAVIGATION."}) {
    EXPECT_NE(flat.find(words), std::string::npos) << words;
  }
}

void check_lintian(const fs::path& package) {
  const ProgramRun lint = run_program_headless({"/usr/bin/lintian", package.string()}, "");
  std::vector<std::string> errors;
  for (const std::string& line : lines_of(lint.out)) {
    if (line.starts_with("E: ")) errors.push_back(line);
  }
  EXPECT_EQ(errors, std::vector<std::string>{}) << lint.out << lint.err;
}

// One test, so that the package is made once: cpack builds the project's "preinstall"
// target in the build directory, which two runs at a time would build over each other.
TEST(DebianPackage, HoldsTheInstalledFilesNamesItsDependenciesAndPassesLintian) {
  if (!have("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing: no package to check";
  ScratchDirectory scratch;
  const ProgramRun made = run_program_headless(
      {CPACK_COMMAND_PATH, "--config", std::string(VELMAR_BINARY_DIR) + "/CPackConfig.cmake", "-G",
       "DEB", "-B", scratch.path().string()},
      "");
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::string architecture = lines_of(shell("dpkg --print-architecture").out).at(0);
  const fs::path package = scratch.path() / ("velmar_" VELMAR_VERSION "_" + architecture + ".deb");
  ASSERT_TRUE(fs::exists(package)) << made.out;
  {
    SCOPED_TRACE("dpkg-deb -c");
    check_files(package);
  }
  {
    SCOPED_TRACE("dpkg-deb -f");
    check_control_fields(package);
    EXPECT_EQ(field(package, "Architecture"), architecture);
  }
  {
    SCOPED_TRACE("copyright");
    check_copyright(package);
  }
  if (!have("/usr/bin/lintian")) {
    std::printf("lintian is missing: the package is not linted\n");
    return;
  }
  SCOPED_TRACE("lintian");
  check_lintian(package);
}

}  // namespace
