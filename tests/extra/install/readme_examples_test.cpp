// The README's examples of velimport, velprint and veltide, then veltide's manual page
// examples, run as written, one after another, by the shell in a station directory of one's
// own.
//
// Which lines are examples: every line of README.md that is indented by four blanks or
// stands in a ``` fence and whose first word is `veltide`, `velimport` or `velprint` (the first
// word after any leading blanks). Such a line runs through `sh -c` as it stands, comment and quotes
// included, with the built programs first on PATH, in a scratch directory that holds a copy of
// stations/ and the printer files LPT1.PRN and out.prn (printouts of a plot and of hourly
// currents). The lines run in the order of the README, all in the same directory, so that an
// example may use what an earlier one made; each must end with status 0 and nothing on standard
// error. An example that is meant to fail, or that needs another file, does not fit this rule:
// write it in running text instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> readme_examples() {
  std::istringstream readme(read_file_bytes(fs::path(VELMAR_SOURCE_DIR) / "README.md"));
  std::vector<std::string> examples;
  bool fenced = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("```")) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && !line.starts_with("    ")) continue;
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::string command = line.substr(start);
    if (command.starts_with("velimport ") || command.starts_with("velprint ") ||
        command.starts_with("veltide "))
      examples.push_back(command);
  }
  return examples;
}

// The examples of a manual page: the lines of its EXAMPLES section that are no requests,
// with roff's "\\-" read as "-".
std::vector<std::string> manual_page_examples(const std::string& page) {
  std::istringstream text(read_file_bytes(fs::path(VELMAR_SOURCE_DIR) / "doc/man" / page));
  std::vector<std::string> examples;
  bool in_examples = false;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with(".SH")) {
      in_examples = line == ".SH EXAMPLES";
      continue;
    }
    if (!in_examples || line.empty() || line.starts_with(".")) continue;
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    examples.push_back(line);
  }
  return examples;
}

bool have_station_database() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/share/xtide", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("harmonics-") && name.ends_with(".tcd")) return true;
  }
  return false;
}

TEST(ReadmeExamples, RunAsWrittenInAStationDirectory) {
  const std::vector<std::string> examples = readme_examples();
  int velimport_examples = 0;
  int velprint_examples = 0;
  int veltide_examples = 0;
  for (const std::string& example : examples)
    ++(example.starts_with("velimport") ? velimport_examples
       : example.starts_with("veltide") ? veltide_examples
                                        : velprint_examples);
  // The README shows the tools at work; an extraction that finds none has gone wrong.
  ASSERT_GE(velimport_examples, 3);
  ASSERT_GE(velprint_examples, 3);
  ASSERT_GE(veltide_examples, 4);
  // Then veltide's manual page examples, in the same directory.
  const std::vector<std::string> manual = manual_page_examples("veltide.1");
  ASSERT_GE(manual.size(), 5u);
  std::vector<std::string> all = examples;
  all.insert(all.end(), manual.begin(), manual.end());
  if (!have_station_database())
    GTEST_SKIP() << "no harmonic constants database in /usr/share/xtide (xtide-data)";

  ScratchDirectory scratch;
  fs::copy(fs::path(VELMAR_SOURCE_DIR) / "stations", scratch.path(), fs::copy_options::recursive);
  fs::copy_file(fs::path(VELMAR_FIXTURES) / "velprint/tide_plot.prn", "LPT1.PRN");
  fs::copy_file(fs::path(VELMAR_FIXTURES) / "velprint/current_hourly.prn", "out.prn");
  const std::string path = fs::path(VELIMPORT_BINARY).parent_path().string() + ":" +
                           fs::path(VELPRINT_BINARY).parent_path().string() + ":" +
                           fs::path(VELTIDE_BINARY).parent_path().string();
  for (const std::string& example : all) {
    const ProgramRun run = run_program_headless(
        {"/bin/sh", "-c", "PATH=\"$1:$PATH\"; eval \"$2\"", "sh", path, example}, "");
    EXPECT_EQ(run.status, 0) << example << "\n" << run.err;
    EXPECT_EQ(run.err, "") << example;
    // Text goes to standard output; a PDF to its file.
    if (example.find(" -o ") == std::string::npos) {
      EXPECT_NE(run.out, "") << example;
    }
  }
  // What the examples made: the imported station under both names, and the PDF.
  EXPECT_TRUE(fs::exists("PORTTOWN.TID"));
  EXPECT_TRUE(fs::exists("PTOWN.TID"));
  EXPECT_TRUE(read_file_bytes("report.pdf").starts_with("%PDF-"));
  EXPECT_TRUE(read_file_bytes("boston.ics").starts_with("BEGIN:VCALENDAR\r\n"));
  // The pictures: a graph in SVG and PNG, a month calendar.
  EXPECT_TRUE(read_file_bytes("seattle.svg").starts_with("<?xml"));
  EXPECT_EQ(read_file_bytes("seattle.png").substr(1, 3), "PNG");
  EXPECT_TRUE(read_file_bytes("seattle.html").starts_with("<!DOCTYPE html>"));
}

}  // namespace
