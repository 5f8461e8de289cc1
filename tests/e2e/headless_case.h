// Headless runs of velmar and velcon for the bad-input, bad-file, fault and signal tests: a
// scratch directory with one station stored, the programs run under faketime on 2024-07-04,
// and the final screen compared as whole rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/velmar_dialogue_fixture.h"

namespace headless_case {

// A run that does not end within a minute is stopped (status 124): a hang is a failure.
inline std::vector<std::string> command(const std::string& program,
                                        const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> argv = {"/usr/bin/timeout",
                                   "-k",
                                   "5",
                                   "60",
                                   "/usr/bin/faketime",
                                   "2024-07-04 12:00:00",
                                   built_program(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// The final screen of a headless run: 25 rows, trailing blanks removed.
struct Screen25 {
  int status = -1;
  std::vector<std::string> rows;
  std::string err;
};

inline Screen25 run(const std::filesystem::path& directory, const std::string& program,
                    const std::string& input, const std::vector<std::string>& arguments = {}) {
  const ProgramRun run = run_program_headless(command(program, arguments), input, directory);
  Screen25 screen{run.status, output_lines(run.out), run.err};
  screen.rows.resize(25);
  return screen;
}

// The station list with HONOLULU.TID, and that station file (797 bytes, layout H).
inline void store_honolulu(const std::filesystem::path& directory) {
  using namespace velmar_fixture;
  write_file_bytes(directory / "STALIST.T&C",
                   station_list({record("HONOLULU, OAHU, HAWAII", "HONOLULU.TID")}));
  write_file_bytes(directory / "HONOLULU.TID", station_file());
}

// The rows of the failure report written after `before` (what its first row held up to the
// cursor): "ERROR #", the code, " AT LINE " and the location, each after the first at the
// next 14-column print zone (columns 1, 15, ... 71; past 71 the next row), an item that
// does not fit in the rest of its row starting the next one; free format puts a blank
// before each number. Trailing blanks are not part of a row.
inline std::vector<std::string> failure_rows(int code, int location, const std::string& before) {
  std::vector<std::string> rows = {before};
  auto print = [&rows](const std::string& item) {
    if (!rows.back().empty() && rows.back().size() + item.size() > 80) rows.emplace_back();
    rows.back() += item;
  };
  print("ERROR #");
  for (const std::string& item :
       {" " + std::to_string(code), std::string(" AT LINE "), " " + std::to_string(location)}) {
    if (rows.back().size() >= 70)
      rows.emplace_back();
    else
      rows.back().resize((rows.back().size() / 14 + 1) * 14, ' ');
    print(item);
  }
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// The failure report as one row, from column 1 or after `before`.
inline std::string failure_row(int code, int location, const std::string& before = "") {
  const std::vector<std::string> rows = failure_rows(code, location, before);
  EXPECT_EQ(rows.size(), 1u) << "the report takes more than one row";
  return rows.front();
}

}  // namespace headless_case
