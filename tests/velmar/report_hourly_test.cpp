// Tests of the hourly heights / currents report: month pages byte for byte against a
// second evaluation, the heading rows and labels on the screen, and the quit key.
#include "velmar/reports/report_hourly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_test_station.h"

namespace {

using namespace std::chrono_literals;
using namespace report_test;
using velmar_fixture::ScriptedVelmar;

constexpr std::chrono::year_month_day may_1993{1993y / 5 / 1};

// Line `line` (0..3) of hour labels: "YEAR MO DA" or blanks in columns 1 to 17, then six
// labels "hh HRS   " from column 18.
std::string label_line(int line) {
  std::string text = line == 0 ? "YEAR MO DA       " : std::string(17, ' ');
  for (int j = 0; j < 6; ++j) text += printf_text("%2.0f HRS   ", 6 * line + j);
  return text;
}

// Gives the units line alone; printed_heading adds the azimuths itself. Kind 0 means heights, and
// other kinds mean currents.
std::string units_and_azimuth(const TestStation& s) {
  if (s.kind == 0) return "HOURLY HEIGHTS IN FEET.";
  return "HOURLY CURRENTS IN KNOTS.";
}

std::string printed_heading(const TestStation& s) {
  std::string h = title_at_1() + "\r\n\r\n" + s.title + "\r\n\r\n" + units_and_azimuth(s) +
                  "\r\n\r\n" + local_time + "\r\n\r\n";
  // The flood azimuth is printed without a degree sign and the ebb azimuth with one, as the byte
  // F8. Unlike the given-times heading, this line brings its own blank line after it.
  if (s.kind != 0)
    h += "AZIMUTH AT FLOOD (+) =" + printf_text(" %g ", s.flood_azimuth) +
         " AT EBB (-) =" + printf_text(" %g \xF8", s.ebb_azimuth) + "\r\n\r\n";
  h += "\r\n";
  for (int line = 0; line < 4; ++line) h += label_line(line) + "\r\n";
  return h;
}

// Values of hours 6i .. 6i + 5 of a day: six places with one decimal and three blanks.
std::string value_line(const TestStation& s, int day, int line) {
  // The hour counts from the start of the month: the last value of day 30 is 24 * 30 + 6 * 3 + 5 =
  // 743, the final hour of a 31-day month.
  std::string text;
  for (int j = 0; j < 6; ++j)
    text += printf_text("%6.1f   ", reference_at(s, 24.0 * day + 6 * line + j).value);
  return text;
}

std::string printed_days(const TestStation& s, int days) {
  std::string body;
  for (int day = 0; day < days; ++day) {
    // A row begins with its line break instead of ending with one, so a table that stops in
    // mid-line has no break after its last value. The date and five blanks take the same 15
    // columns as the blanks that open the other three rows.
    body += "\r\n" + date_text(may_1993, day) + "     " + value_line(s, day, 0);
    for (int line = 1; line < 4; ++line)
      body += "\r\n" + std::string(15, ' ') + value_line(s, day, line);
    // Together with the break that opens the next day, this leaves one blank line between days.
    body += "\r\n";
  }
  return body;
}

struct StationCase {
  const char* name;
  TestStation station;
};
void PrintTo(const StationCase& c, std::ostream* os) { *os << c.name; }

class HourlyOverAMonth : public testing::TestWithParam<StationCase> {};

TEST_P(HourlyOverAMonth, PrintsEveryHourOfTheSecondEvaluationByteForByte) {
  const TestStation s = GetParam().station;
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 31);
  type_line(v.keys, "Y");
  // The key that answers the closing hint. The check after the report shows that it was taken, so
  // the report did wait at the end.
  type_text(v.keys, " ");
  report_hourly(v.velmar);
  EXPECT_TRUE(v.keys.keys.empty());
  const std::string want = printed_heading(s) + printed_days(s, 31) + "\f\r\n";
  const std::string got = printer_bytes(v);
  EXPECT_EQ(got, want) << "want:\n" << want << "\ngot:\n" << got;

  // The screen ends on the last day's block and the closing hint.
  const auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
  const std::vector<std::string> want_rows = {
      "",
      date_text(may_1993, 30) + "     " + trim(value_line(s, 30, 0)),
      std::string(15, ' ') + trim(value_line(s, 30, 1)),
      std::string(15, ' ') + trim(value_line(s, 30, 2)),
      std::string(15, ' ') + trim(value_line(s, 30, 3)),
      "",
      hint_row("HIT ANY KEY TO CONTINUE."),
  };
  const std::vector<std::string> rows = screen_text_rows(v.console.screen);
  // Rows 18 to 24 are the last seven of the screen: the blank row above the block, four rows of
  // values, a blank row and the hint.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 18, rows.end()), want_rows) << v.dump();
}

INSTANTIATE_TEST_SUITE_P(Stations, HourlyOverAMonth,
                         testing::Values(StationCase{"tide", tide_station()},
                                         StationCase{"current", current_station()},
                                         StationCase{"hydraulic", hydraulic_station()}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReportHourly, HeadingRowsOnTheScreenAndQuitAfterTheFirstValue) {
  // Screen rows come without trailing blanks, while the label lines end in three. For a text of
  // blanks alone, find_last_not_of gives npos, npos + 1 wraps to 0 and the result is empty.
  const auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
  const TestStation tide = tide_station();
  const TestStation current = current_station();
  const std::string first = "1993/05/01" + printf_text("     %6.1f", reference_at(tide, 0).value);
  const std::string first_current =
      "1993/05/01" + printf_text("     %6.1f", reference_at(current, 0).value);
  struct Case {
    TestStation station;
    std::vector<std::string> rows;  // from row 3
  };
  const std::vector<Case> cases = {
      {tide,
       {tide.title, "", "HOURLY HEIGHTS IN FEET.", "", local_time, "", "", trim(label_line(0)),
        trim(label_line(1)), trim(label_line(2)), trim(label_line(3)), "", first}},
      {current,
       {current.title, "", "HOURLY CURRENTS IN KNOTS.", "", local_time, "",
        "AZIMUTH AT FLOOD (+) = 65  AT EBB (-) = 245.5 \u00B0", "", "", trim(label_line(0)),
        trim(label_line(1)), trim(label_line(2)), trim(label_line(3)), "", first_current}},
  };
  for (const Case& c : cases) {
    ScriptedVelmar v;
    load_station(v.velmar, c.station);
    set_case(v.velmar, may_1993, 2);
    type_line(v.keys, "N");
    // The first poll already returns q, so one value is on the screen when the report ends. The
    // small letter quits as the capital does.
    v.keys.polls = {Key{'q', false}};
    report_hourly(v.velmar);  // returns without a closing key
    std::vector<std::string> want = {title_at_20(), ""};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    want.resize(24);
    // The hint is still the one about quitting: leaving by the key skips the closing hint and its
    // wait.
    want.push_back(hint_row("TYPE 'Q' TO QUIT."));
    EXPECT_EQ(screen_text_rows(v.console.screen), want) << v.dump();
    EXPECT_EQ(printer_bytes(v), "");
  }
}

TEST(ReportHourly, QuitAfterAValueInMidLineEjectsThePage) {
  const TestStation s = tide_station();
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 2);
  type_line(v.keys, "Y");
  // Other keys and no key are passed over; "Q" after the eighth value ends the table.
  v.keys.polls = {std::nullopt, Key{'x', false}, std::nullopt, extended_key(scan_code::f1),
                  std::nullopt, std::nullopt,    std::nullopt, Key{'Q', false}};
  report_hourly(v.velmar);
  std::string want_values;
  // The first row holds hours 0 to 5 in full, so the second gets hours 6 and 7 before the stop.
  for (int hour = 6; hour < 8; ++hour)
    want_values += printf_text("%6.1f   ", reference_at(s, hour).value);
  // The form feed follows the last value's three blanks directly, with no line break between them.
  const std::string want = printed_heading(s) + "\r\n1993/05/01     " + value_line(s, 0, 0) +
                           "\r\n" + std::string(15, ' ') + want_values + "\f\r\n";
  EXPECT_EQ(printer_bytes(v), want);
  // The flag records that the user ended the report, which the printed bytes alone would not tell.
  EXPECT_EQ(v.velmar.report.quit_report, 1);
}

}  // namespace
