/*
 * Plays one whole velmar session from a single string of keys, then checks its results in order:
 * exit status, last screen row, printer file.
 */
#include "extra/velimport/printed_highs_and_lows.h"

#include <gtest/gtest.h>

#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

void print_highs_and_lows(const std::filesystem::path& directory, const std::string& data_file,
                          const std::string& starting_date, const std::string& ending_date,
                          const std::string& last_date, std::string& printed) {
  const ProgramRun run = run_program_headless(
      {"/usr/bin/timeout", "20", VELMAR_BINARY, "--printer", "out.prn"},
      "  " + data_file + "\r" + starting_date + "\r" + ending_date + "\rN\rY\rY\r");
  EXPECT_EQ(run.status, 3) << "want the input to end at the closing key\n" << run.err;
  const std::vector<std::string> rows = output_lines(run.out);
  // A failed ASSERT returns from this function only, before rows[24] is read; printed then keeps
  // the caller's value.
  ASSERT_EQ(rows.size(), 25u) << run.out;
  EXPECT_EQ(rows[24], std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.");
  printed = read_file_bytes(directory / "out.prn");
  EXPECT_TRUE(printed.ends_with("\f\r\n"));
  // For 2021/07/01 the search text is a line end and "2021/", so rfind lands on the last dated
  // line.
  const std::string year_line = "\r\n" + last_date.substr(0, 5);
  EXPECT_EQ(printed.substr(printed.rfind(year_line) + 2, 10), last_date);
}
