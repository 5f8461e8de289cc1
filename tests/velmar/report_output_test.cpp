// Tests of the reports' output: one write reaches the screen and the printer alike, the
// per-output forms reach only their own device, and a date line starts a new line on both.
#include "velmar/reports/report_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "velmar/reports/report_dates.h"

namespace {

class ReportOutputTest : public ::testing::Test {
 protected:
  ReportOutputTest() : console(scripted_console(keys)) {
    printer.path = (scratch.path() / "printer.prn").string();
  }

  // The screen's rows 1 to 3 and every byte the printer was sent.
  std::vector<std::string> first_rows() {
    std::vector<std::string> rows = screen_text_rows(console.screen);
    rows.resize(3);
    return rows;
  }
  std::string printed() {
    printer_close(printer);
    if (!std::filesystem::exists(printer.path)) return "(not opened)";
    return read_file_bytes(printer.path);
  }

  ScratchDirectory scratch;
  ScriptedKeys keys;
  Console console;
  Printer printer;
};

// "SCREEN" or "P:PRINTED" ends at column 6 or 9; "X" then stands at column 20 and "Z" in
// the next print zone, column 29.
void write_sample(const ReportOutput& out) {
  output_line(out, "A");
  output_print(out, "", "P:");
  output_print(out, "SCREEN", "PRINTED");
  output_at(out, 20, "X");
  output_next_zone(out);
  output_print(out, "Z");
  output_newline(out);
}

const std::string screen_row_2 = "SCREEN" + std::string(13, ' ') + "X" + std::string(8, ' ') + "Z";
const std::string printed_sample =
    "A\r\nP:PRINTED" + std::string(10, ' ') + "X" + std::string(8, ' ') + "Z\r\n";

TEST_F(ReportOutputTest, EachDeviceGetsTheSameLinesWithItsOwnForms) {
  write_sample(ReportOutput{&console, &printer});
  EXPECT_EQ(first_rows(), (std::vector<std::string>{"A", screen_row_2, ""}));
  EXPECT_EQ(printed(), printed_sample);
}

TEST_F(ReportOutputTest, AnOutputOfOneDeviceLeavesTheOtherUntouched) {
  write_sample(ReportOutput{&console, nullptr});
  EXPECT_EQ(first_rows(), (std::vector<std::string>{"A", screen_row_2, ""}));
  EXPECT_EQ(printed(), "(not opened)");

  console_clear(console);
  write_sample(ReportOutput{nullptr, &printer});
  EXPECT_EQ(first_rows(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(printed(), printed_sample);
}

TEST_F(ReportOutputTest, DateLineStartsANewRowOnScreenAndPrinter) {
  const DateCursor cursor = reset_cursor({.parsed_year = 999, .parsed_month = 7, .parsed_day = 4});

  console_print(console, "HEIGHT");
  print_cursor_date(ReportOutput{&console, &printer}, cursor);
  console_print(console, "X");
  print_cursor_date(ReportOutput{&console, nullptr}, cursor);

  EXPECT_EQ(first_rows(), (std::vector<std::string>{"HEIGHT", " 999/07/04X", " 999/07/04"}));
  EXPECT_EQ(screen_cursor_row(console.screen), 3);
  EXPECT_EQ(screen_cursor_column(console.screen), 11);
  EXPECT_EQ(printed(), "\r\n 999/07/04");
}

}  // namespace
