// Tests of the given-times report: the time read from a typed text, the 200-day limit,
// long texts, the heading rows, printed lines byte for byte against a second evaluation,
// and the ways to quit.
#include "velmar/reports/report_given_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "common/locations.h"
#include "harmonic/angles.h"
#include "report_test_station.h"

namespace {

using namespace std::chrono_literals;
using namespace report_test;
using velmar_fixture::ScriptedVelmar;

constexpr std::chrono::year_month_day may_1993{1993y / 5 / 1};

// 10 cos(t), t in hours: one radian an hour.
TestStation radian_wave() {
  TestStation s;
  // A speed of 180/pi degrees an hour is one radian an hour. The wave changes fast enough for a
  // small error in time to show: at 62.5 hours the value is 9.45, and half a minute later it is
  // 9.48.
  s.waves = {{10.0, 180 / pi, 0}};
  return s;
}

// Columns count from 1, so the text is filled to column - 1 characters and whatever is appended
// next starts at the column itself. A text already that long comes back uncut, and the appended
// part then starts further right. The column must be at least 1, because column - 1 is unsigned.
std::string pad_to(std::string text, std::size_t column) {
  if (text.size() < column - 1) text.resize(column - 1, ' ');
  return text;
}

// The screen columns after the typed text: value from 36 (two decimals), rate from 44 and
// acceleration from 54 (three decimals).
std::string screen_values(std::string line, const Reference& r) {
  // The fields are right-aligned: the value fills columns 36 to 41, the rate 44 to 50 and the
  // acceleration 54 to 60. The padding comes before each field, so the blanks between fields are
  // part of what is compared.
  line = pad_to(line, 36) + printf_text("%6.2f", r.value);
  line = pad_to(line, 44) + printf_text("%7.3f", r.rate);
  return pad_to(line, 54) + printf_text("%7.3f", r.acceleration);
}

// The printed line: the value with one decimal.
std::string printed_values(const std::string& text, const Reference& r) {
  // One decimal fills columns 36 to 40, one column less than on the screen; the later fields still
  // start at 44 and 54 because the padding makes up the difference.
  std::string line = pad_to("DATE/TIME = " + text, 36) + printf_text("%5.1f", r.value);
  line = pad_to(line, 44) + printf_text("%7.3f", r.rate);
  return pad_to(line, 54) + printf_text("%7.3f", r.acceleration) + "\r\n";
}

// The 12 blanks match the length of "DATE/TIME = ", so YYYY stands over the first typed character
// in column 13 and HT/CUR starts at column 36, where the value does.
const std::string column_heading =
    std::string(12, ' ') + "YYYY/MM/DD/HH:MM.MM    HT/CUR    RATE" + std::string(6, ' ') + "ACCEL.";

// One report run on a scripted console. A test fills v.keys first and then calls the report, which
// takes its answers from there; rows() is read after the report has returned.
struct GivenTimesRun {
  ScriptedVelmar v;
  // The number of days sets the middle of the interval, from which the 200-day limit is measured.
  // The default of 31 covers May, with its middle at 05/16 12:00.
  explicit GivenTimesRun(const TestStation& s, int days = 31) {
    load_station(v.velmar, s);
    set_case(v.velmar, may_1993, days);
  }
  std::vector<std::string> rows() const { return screen_text_rows(v.console.screen); }
};

TEST(ReportGivenTimes, TimeOfDayAndDateOfTheTypedText) {
  struct Case {
    std::string text;
    // Counted from 1993/05/01 00:00, so 05/03 at 14:30 is 2 * 24 + 14.5 = 62.5, and a time before
    // the start is negative.
    double hours_from_start;
  };
  const std::vector<Case> cases = {
      {"1993/05/03/14:30", 62.5}, {"1993/05/03/14:30.5", 62.5 + 0.5 / 60},  // 62.50833
      {"1993/05/03", 48},                                     // hour and minutes read 0
      {"1993/04/30/23:00", -1},   {"1993/05/03/9:30", 57.5},  // a one-digit hour is read whole
  };
  GivenTimesRun run(radian_wave());
  // "N" declines the printer, so the run is judged by the screen; the tests of printed bytes
  // answer "Y".
  type_line(run.v.keys, "N");
  for (const Case& c : cases) type_line(run.v.keys, c.text);
  type_line(run.v.keys, "Q");
  report_given_times(run.v.velmar);
  const std::vector<std::string> rows = run.rows();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // Rows count from 0. The heading of a station without an azimuth line takes rows 0 to 10, so
    // the first prompt is on row 11, and an accepted answer uses one row because its values follow
    // on the same line.
    EXPECT_EQ(rows[11 + k], screen_values("DATE/TIME = " + c.text,
                                          reference_at(radian_wave(), c.hours_from_start)))
        << c.text << "\n"
        << run.v.dump();
  }
  EXPECT_EQ(rows[11 + cases.size()], "DATE/TIME = Q");
}

TEST(ReportGivenTimes, DatesUpTo200DaysFromTheMiddleAreAccepted) {
  struct Case {
    int days;  // 30: the middle is 05/16 00:00; 31: 05/16 12:00
    std::string text;
    bool accepted;
  };
  // The two 23:59 cases would change sides if the time of day counted: 1992/10/28/23:59 is really
  // about 199.5 days before the middle and 1993/12/02/23:59 about 200.5 days after it.
  const std::vector<Case> cases = {
      {30, "1993/12/02", true},         // 200 days after the middle
      {30, "1992/10/28", true},         // 200 days before
      {30, "1993/12/03", false},        // 201 days
      {31, "1993/12/03", false},        // 200.5 days
      {31, "1992/10/28/23:59", false},  // 200.5 days: the time of day does not count
      {31, "1993/12/02/23:59", true},   // 199.5 days
  };
  for (const Case& c : cases) {
    // A fresh run for each case keeps the screen rows fixed: the answer is on row 11 whatever the
    // case before it did.
    GivenTimesRun run(radian_wave(), c.days);
    type_line(run.v.keys, "N");
    type_line(run.v.keys, c.text);
    type_line(run.v.keys, "q");
    report_given_times(run.v.velmar);
    const std::vector<std::string> rows = run.rows();
    const std::string typed = c.text.empty() ? "DATE/TIME =" : "DATE/TIME = " + c.text;
    if (c.accepted) {
      // The date is cut out by position, so an accepted text in this table needs a four-digit year
      // and two-digit month and day.
      const std::chrono::year_month_day date{
          std::chrono::year(std::stoi(c.text.substr(0, 4))),
          std::chrono::month(static_cast<unsigned>(std::stoi(c.text.substr(5, 2)))),
          std::chrono::day(static_cast<unsigned>(std::stoi(c.text.substr(8, 2))))};
      // Whole days times 24 plus the time of day. 1993/12/02 is 215 days after 05/01, which gives
      // 5160 hours, and 23:59 adds nearly 24 more. The limit ignores the time of day, but the
      // values must not.
      const double hours =
          24.0 * static_cast<double>(
                     (std::chrono::sys_days(date) - std::chrono::sys_days(may_1993)).count()) +
          given_hours_of(c.text);
      EXPECT_EQ(rows[11], screen_values(typed, reference_at(radian_wave(), hours))) << c.text;
      EXPECT_EQ(rows[12], "DATE/TIME = q") << c.text;
    } else {
      EXPECT_EQ(rows[11], typed) << c.text;
      // A refusal takes a row of its own below the answer, which pushes the next prompt to row 13
      // instead of 12.
      EXPECT_EQ(rows[12], "DATE NOT WITHIN 200 DAYS OF MID-INTERVAL") << c.text;
      EXPECT_EQ(rows[13], "DATE/TIME = q") << c.text;
    }
  }
}

// An answer with no digit is asked again on its row with no message; a year typed last is
// refused below its answer, as a date far from the interval is.
TEST(ReportGivenTimes, AnswersWithNoDigitOrAYearTypedLastAreAskedAgain) {
  GivenTimesRun run(radian_wave());
  type_line(run.v.keys, "N");
  // The empty answer and "NOW" leave no trace, so the third answer appears on row 11. The fourth
  // has a one-digit month, day and hour and must still be read as 57.5 hours.
  for (const char* typed : {"", "NOW", "05/03/1993", "1993/5/3/9:30", "Q"})
    type_line(run.v.keys, typed);
  report_given_times(run.v.velmar);
  const std::vector<std::string> rows = run.rows();
  EXPECT_EQ(rows[11], "DATE/TIME = 05/03/1993") << run.v.dump();
  EXPECT_EQ(rows[12], "USE YYYY/MM/DD/HH:MM - RETYPE");
  EXPECT_EQ(rows[13],
            screen_values("DATE/TIME = 1993/5/3/9:30", reference_at(radian_wave(), 2 * 24 + 9.5)));
  EXPECT_EQ(rows[14], "DATE/TIME = Q");
}

TEST(ReportGivenTimes, ATextEndingAtColumn36OrBeyondPutsTheValuesOnTheNextRow) {
  // The zeros after the point lengthen the text without changing the time, so both answers have
  // the values of 62.5 hours. "DATE/TIME = " and these 23 characters make 35, the longest line
  // that leaves column 36 free.
  const std::string ends_at_35 = "1993/05/03/14:30.000000";   // columns 13 to 35
  const std::string ends_at_36 = "1993/05/03/14:30.0000000";  // columns 13 to 36
  const Reference r = reference_at(radian_wave(), 62.5);
  GivenTimesRun run(radian_wave());
  type_line(run.v.keys, "N");
  type_line(run.v.keys, ends_at_35);
  type_line(run.v.keys, ends_at_36);
  type_line(run.v.keys, "Q");
  report_given_times(run.v.velmar);
  const std::vector<std::string> rows = run.rows();
  EXPECT_EQ(rows[11], screen_values("DATE/TIME = " + ends_at_35, r));
  EXPECT_EQ(rows[12], "DATE/TIME = " + ends_at_36);
  // The values keep their usual columns on the new row, with 35 blanks where the date would stand.
  EXPECT_EQ(rows[13], screen_values("", r));
  EXPECT_EQ(rows[14], "DATE/TIME = Q");
}

TEST(ReportGivenTimes, HeadingRowsOnTheScreen) {
  const TestStation tide = tide_station();
  const TestStation current = current_station();
  struct Case {
    TestStation station;
    std::vector<std::string> rows;  // from row 3 to the first prompt
  };
  const std::vector<Case> cases = {
      {tide,
       {tide.title, "", "HEIGHTS IN FEET.", "", local_time, "", "", column_heading, "",
        "DATE/TIME = Q"}},
      {current,
       {current.title, "", "CURRENTS IN KNOTS.", "", local_time, "",
        "AZIMUTH AT FLOOD (+) = 65 \u00B0 AT EBB (-) = 245.5 \u00B0", "", column_heading, "",
        "DATE/TIME = Q"}},
  };
  for (const Case& c : cases) {
    GivenTimesRun run(c.station);
    type_line(run.v.keys, "N");
    type_line(run.v.keys, "Q");
    report_given_times(run.v.velmar);
    // Rows 0 and 1 are common to both stations. The azimuth line makes the current's heading one
    // row longer, so its prompt is on row 12, not 11.
    std::vector<std::string> want = {title_at_20(), ""};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    // Filling up to 24 rows puts the hint on the last of 25 and requires the rows between the
    // prompt and the hint to be blank.
    want.resize(24);
    want.push_back(hint_row("TYPE 'Q' TO QUIT."));
    EXPECT_EQ(run.rows(), want) << run.v.dump();
  }
}

std::string printed_heading(const TestStation& s) {
  std::string h = title_at_1() + "\r\n\r\n" + s.title + "\r\n\r\n" +
                  (s.kind == 0 ? "HEIGHTS IN FEET." : "CURRENTS IN KNOTS.") + "\r\n\r\n" +
                  local_time + "\r\n\r\n";
  // The printer gets the degree sign as the single byte F8, where the screen rows hold U+00B0. The
  // line ends with one line break because the return below adds the blank line that follows it.
  if (s.kind != 0)
    h += "AZIMUTH AT FLOOD (+) =" + printf_text(" %g \xF8", s.flood_azimuth) +
         " AT EBB (-) =" + printf_text(" %g \xF8", s.ebb_azimuth) + "\r\n";
  return h + "\r\n" + column_heading + "\r\n\r\n";
}

struct StationCase {
  const char* name;
  TestStation station;
};
// GoogleTest finds this by argument-dependent lookup and names the station in its messages instead
// of dumping the bytes of the struct.
void PrintTo(const StationCase& c, std::ostream* os) { *os << c.name; }

class GivenTimesOverAMonth : public testing::TestWithParam<StationCase> {};

TEST_P(GivenTimesOverAMonth, PrintsEachAnswerOfTheSecondEvaluationByteForByte) {
  const TestStation s = GetParam().station;
  struct Answer {
    std::string text;
    double hours;  // < -1000: refused
  };
  // The times lie on both sides of the month's start: 04/20 at 18:00 is -11 * 24 + 18 = -246
  // hours. 1994/02/01 is 260.5 days from the middle, and it stands between accepted answers to
  // show that printing goes on after a refusal.
  const std::vector<Answer> answers = {
      {"1993/05/01/00:00", 0},
      {"1993/05/09/06:15", 8 * 24 + 6.25},
      {"1994/02/01", -9999},  // refused: nothing printed
      {"1993/05/17/12:30.5", 16 * 24 + 12 + 30.5 / 60},
      {"1993/05/31/23:59", 30 * 24 + 23 + 59.0 / 60},
      {"1993/04/20/18:00", -11 * 24 + 18},
  };
  GivenTimesRun run(s);
  type_line(run.v.keys, "Y");
  std::string want = printed_heading(s);
  for (const Answer& a : answers) {
    type_line(run.v.keys, a.text);
    // A refused answer adds nothing to the expected bytes, so a prompt or message sent to the
    // printer would fail the comparison.
    if (a.hours > -1000) want += printed_values(a.text, reference_at(s, a.hours));
  }
  type_line(run.v.keys, "QUIT");
  report_given_times(run.v.velmar);
  // Quitting sends a form feed and a line end; the word typed to quit is not printed.
  want += "\f\r\n";
  const std::string got = printer_bytes(run.v);
  EXPECT_EQ(got, want) << "want:\n" << want << "\ngot:\n" << got;
}

// The last argument turns the station's name into the end of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stations, GivenTimesOverAMonth,
                         testing::Values(StationCase{"tide", tide_station()},
                                         StationCase{"current", current_station()},
                                         StationCase{"hydraulic", hydraulic_station()}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// An azimuth outside 0 to 360 (velimport stores 361 for a direction not known) is shown as
// unknown, on the screen and on the printer; 0 and 360 are directions.
TEST(ReportGivenTimes, AzimuthsOutside0To360AreShownAsUnknown) {
  struct Case {
    double flood, ebb;
    std::string shown;  // the azimuth line, as UTF-8
  };
  // UNKNOWN is followed by a blank in place of the degree sign, hence the two blanks before AT and
  // the blank at the end. The second case mixes both forms, since flood and ebb are judged
  // separately.
  const std::vector<Case> cases = {
      {361, 361, "AZIMUTH AT FLOOD (+) = UNKNOWN  AT EBB (-) = UNKNOWN "},
      {361, 90, "AZIMUTH AT FLOOD (+) = UNKNOWN  AT EBB (-) = 90 \u00B0"},
      {0, 360, "AZIMUTH AT FLOOD (+) = 0 \u00B0 AT EBB (-) = 360 \u00B0"},
      {-1, 360.5, "AZIMUTH AT FLOOD (+) = UNKNOWN  AT EBB (-) = UNKNOWN "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TestStation station = current_station();
    station.flood_azimuth = c.flood;
    station.ebb_azimuth = c.ebb;
    GivenTimesRun run(station);
    type_line(run.v.keys, "Y");
    type_line(run.v.keys, "Q");
    report_given_times(run.v.velmar);
    // Screen rows are compared without trailing blanks, so the blank after a final UNKNOWN is
    // dropped here; the printed line below keeps it.
    const std::string shown_row = c.shown.substr(0, c.shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(run.rows()[8], shown_row);
    std::string printed_line = c.shown;
    // The degree sign is two bytes in UTF-8 and one on the printer. Each pass removes one sign, so
    // the search ends when none is left.
    for (std::size_t at = printed_line.find("\u00B0"); at != std::string::npos;
         at = printed_line.find("\u00B0"))
      printed_line.replace(at, 2, "\xF8");
    EXPECT_NE(printer_bytes(run.v).find("\r\n" + printed_line + "\r\n"), std::string::npos)
        << printer_bytes(run.v);
  }
}

TEST(ReportGivenTimes, QuittingByAnswerOrByKeyEjectsThePage) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    // What the key poll after a value returns, in order; nullopt means no key was pressed. In the
    // third case the first value finds no key and the second finds Q, so the report ends without
    // another prompt.
    std::deque<std::optional<Key>> polls;
    int printed_lines;
  };
  const std::vector<Case> cases = {
      {"a word beginning with q", {"1993/05/03/14:30", "quit"}, {}, 1},
      {"Q followed by anything", {"Q1993/05/03"}, {}, 0},
      {"the Q key after the second value",
       {"1993/05/03/14:30", "1993/05/04"},
       {std::nullopt, Key{'Q', false}},
       2},
  };
  for (const Case& c : cases) {
    GivenTimesRun run(radian_wave());
    type_line(run.v.keys, "Y");
    for (const std::string& a : c.answers) type_line(run.v.keys, a);
    run.v.keys.polls = c.polls;
    report_given_times(run.v.velmar);  // with no more keys, another prompt would end the input
    const std::string printed = printer_bytes(run.v);
    const std::string heading = printed_heading(radian_wave());
    // This must be an ASSERT: the body is cut off at the heading's length, and substr throws if
    // the printed text is shorter than that.
    ASSERT_EQ(printed.substr(0, heading.size()), heading) << c.name;
    const std::string body = printed.substr(heading.size());
    int lines = 0;
    // The heading has been cut off and does not contain this text anyway, so the count is of
    // printed answers alone.
    for (std::size_t p = body.find("DATE/TIME = "); p != std::string::npos;
         p = body.find("DATE/TIME = ", p + 1))
      ++lines;
    EXPECT_EQ(lines, c.printed_lines) << c.name;
    EXPECT_EQ(body.substr(body.size() - 3), "\f\r\n") << c.name;
  }
}

TEST(ReportGivenTimes, MinutesBeyondTheRangeOfADoubleAreRefusedAndTheReportGoesOn) {
  GivenTimesRun run(radian_wave());
  type_line(run.v.keys, "N");
  // 1E999 is far above the largest double, about 1.8E308. The date itself is within the limit, so
  // the minutes alone cause the refusal.
  type_line(run.v.keys, "1993/05/03/14:1E999x5");
  type_line(run.v.keys, "Q");
  report_given_times(run.v.velmar);
  const std::vector<std::string> rows = run.rows();
  EXPECT_EQ(rows[11], "DATE/TIME = 1993/05/03/14:1E999x5");
  EXPECT_EQ(rows[12], "DATE FIELD NOT WITHIN -32768 TO 32767 - RETYPE");
  EXPECT_EQ(rows[13], "DATE/TIME = Q");
}

}  // namespace
