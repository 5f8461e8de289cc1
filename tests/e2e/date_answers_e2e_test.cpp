// Typed dates in a real 80 x 25 terminal: tables of answers at velmar's starting date,
// ending date and given-time prompts, each answer typed and the whole screen after it
// compared; the dates an answer gives are read back from the highs and lows it lists, a
// time of day from the value shown at it. The date is fixed with faketime.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

using Rows = TmuxSession::Rows;

constexpr std::chrono::seconds patience{30};  // the machine may be busy

// A station of S2 alone: Z0 1.5 ft, S2 1.0 ft with the minus-epoch 90 degrees. The
// equilibrium argument of S2 is twice the mean sun's hour angle, a whole number of turns at
// 00:00 of every day, and its node factor is 1; so h hours after midnight the height is
// 1.5 + cos(30 h + 90) feet (degrees), every day: lows of 0.5 at 03:00 and 15:00, highs
// of 2.5 at 09:00 and 21:00. The rate and the acceleration are its derivatives, with
// 30 degrees an hour = pi/6 radians an hour.
const std::string station_name = "S2 HARBOR";
const std::string station_file_name = "S2HARBOR.TID";

std::string s2_station_file() {
  std::string bytes = "   0.0       0.0    \r\n 1.500       0.0\r\n";
  bytes += " 0.000       0.0\r\n";  // M2
  bytes += " 1.000      90.0\r\n";  // S2
  for (int k = 3; k <= 37; ++k) bytes += " 0.000       0.0\r\n";
  return bytes + record(station_name, station_file_name) + "\r\nENGLISH\r\n\x1A";
}

void write_s2_station(const ScratchDirectory& scratch) {
  write_file_bytes(scratch.path() / "STALIST.T&C",
                   station_list({record(station_name, station_file_name)}));
  write_file_bytes(scratch.path() / station_file_name, s2_station_file());
}

TmuxSession start_velmar(const ScratchDirectory& scratch) {
  TmuxOptions options;
  options.directory = scratch.path();
  return TmuxSession::start_program(
      {"/usr/bin/faketime", "2024-07-04 12:00:00", built_program("velmar").string()}, options);
}

const std::string start_prompt = "STARTING DATE (YYYY/MM/DD) =";
const std::string end_prompt = "ENDING   DATE (YYYY/MM/DD) =";
const std::string given_prompt = "DATE/TIME =";
const std::string use_date_form = "USE YYYY/MM/DD - RETYPE";
const std::string use_date_time_form = "USE YYYY/MM/DD/HH:MM - RETYPE";
const std::string beyond_16_bits = "DATE FIELD NOT WITHIN -32768 TO 32767 - RETYPE";
const std::string over_1365_days = "INTERVAL MORE THAN 1365 DAYS - RETYPE";
const std::string factors_question = "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?";
const std::string hit_any_key = std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.";

// The screen at the starting date's prompt: the list, the chosen file, the prompt.
Rows dates_screen() {
  Rows rows = {title_row(),
               "",
               "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:",
               "",
               "STATION" + std::string(56, ' ') + "DATA FILE NAME",
               "",
               shown(station_name, station_file_name),
               "",
               "DATA FILE NAME = " + station_file_name,
               "",
               start_prompt};
  rows.resize(25);
  return rows;
}

// A day of highs and lows, and the first low after the interval's end, where the list stops.
std::string day_row(const std::string& date) {
  return date + "     03:00   0.5     09:00   2.5     15:00   0.5     21:00   2.5";
}
std::string last_row(const std::string& date) { return date + "     03:00   0.5"; }

// The days first..last of one month as "YYYY/MM/DD" rows of highs and lows.
Rows days_of(const std::string& year_month, int first, int last) {
  Rows rows;
  for (int day = first; day <= last; ++day)
    rows.push_back(day_row(year_month + (day < 10 ? "/0" : "/") + std::to_string(day)));
  return rows;
}

Rows concat(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screen at the end of a list of highs and lows: `rows`, then the wait on row 25.
Rows report_screen(Rows rows) {
  rows.resize(24);
  rows.push_back(hit_any_key);
  return rows;
}

// The heading of the highs and lows, rows 1 to 10.
Rows extremes_heading() {
  return {title_row(),
          "",
          shown(station_name, station_file_name),
          "",
          "HIGHS AND LOWS IN FEET.",
          "",
          "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.",
          "",
          "YEAR MO DA     TIME    HT      TIME    HT      TIME    HT      TIME    HT",
          ""};
}

// One answer typed at a prompt, then Enter, and the rows (numbered from 1) it changes.
struct Step {
  std::string typed;
  std::vector<std::pair<int, std::string>> rows;
};

// Types each answer and waits for `screen`, changed by its rows, as the whole pane.
void type_steps(TmuxSession& tmux, Rows& screen, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    for (const auto& [row, text] : step.rows) screen.at(static_cast<std::size_t>(row - 1)) = text;
    tmux.send_text(step.typed);
    tmux.send_keys({"Enter"});
    if (!tmux.wait_for([&screen](const Rows& rows) { return rows == screen; }, patience)) {
      ADD_FAILURE() << "after \"" << step.typed << "\" want\n"
                    << numbered_rows(screen) << "got\n"
                    << tmux.dump();
      return;
    }
  }
}

// Answers a prompt and waits for the next one.
bool answer(TmuxSession& tmux, const std::string& text, const std::string& next) {
  tmux.send_text(text);
  tmux.send_keys({"Enter"});
  return tmux.wait_for_text(next, patience);
}

// Goes past the start-up and notice screens and chooses the station.
void choose_station(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.wait_for_text("Version 1.5", patience)) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE", patience)) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME =", patience)) << tmux.dump();
  tmux.send_text(station_file_name);
  tmux.send_keys({"Enter"});
  const Rows want = dates_screen();
  ASSERT_TRUE(tmux.wait_for([&want](const Rows& rows) { return rows == want; }, patience))
      << tmux.dump();
}

// Brings the station's case to its starting date: the first case past the start-up screens,
// every later one by "DO ANOTHER CASE" answered Y.
void start_case(TmuxSession& tmux, bool first) {
  if (first) {
    choose_station(tmux);
    return;
  }
  ASSERT_TRUE(answer(tmux, "Y", "DATA FILE NAME =")) << tmux.dump();
  ASSERT_TRUE(answer(tmux, station_file_name, start_prompt)) << tmux.dump();
}

struct IntervalCase {
  std::string what;
  std::vector<Step> steps;  // at the starting and ending dates
  Rows report_end;          // the highs and lows at their end
  Rows report_start;        // after Home, when the list is longer than a screen
};

TEST(DateAnswersInATerminal, StartingAndEndingDatesGiveTheirDaysOrAreAskedAgain) {
  ScratchDirectory scratch;
  write_s2_station(scratch);
  const std::string start = start_prompt + " ";
  const std::string end = end_prompt + " ";
  const std::vector<IntervalCase> cases = {
      {"each refusal says why on the row below and asks again; one-digit fields",
       {
           {"12/26/2026", {{12, use_date_form}}},
           {"", {{12, ""}}},  // no digit: no message, and the last one is blanked
           {"1E9/01/01", {{12, beyond_16_bits}}},
           {"1/5/27", {{12, use_date_form}}},  // a one-digit year: never the year 1
           {"2026/1/5", {{11, start + "2026/1/5"}, {12, ""}, {13, end_prompt}}},
           // 2026/01/05 to 2029/12/31 is 1457 days.
           {"2029/12/31", {{14, over_1365_days}}},
           {"TOMORROW", {{14, ""}}},
           {"2026-1-6", {{13, end + "2026-1-6"}, {14, ""}, {15, factors_question}}},
       },
       report_screen(
           concat(concat(extremes_heading(), days_of("2026/01", 5, 6)), {last_row("2026/01/07")})),
       {}},
      {"1365 days is the longest interval: 1366 refused",
       {
           {"2026/01/05", {{11, start + "2026/01/05"}, {13, end_prompt}}},
           // 2026/01/05 to 2029/10/01 is 1366 days, to 2029/09/30 1365 (32760 hours).
           {"2029/10/01", {{14, over_1365_days}}},
           {"2029/9/30", {{13, end + "2029/9/30"}, {14, ""}, {15, factors_question}}},
       },
       report_screen(concat(days_of("2029/09", 8, 30), {last_row("2029/10/01")})),
       report_screen(concat(extremes_heading(), days_of("2026/01", 5, 18)))},
      {"blank answers asked again on their row; months and days counted on",
       {
           {"", {}},
           {"2024/13/1", {{11, start + "2024/13/1"}, {13, end_prompt}}},  // 2025/01/01
           {"   ", {}},
           // Blanks around the written form; the 33rd of December is 2025/01/02.
           {" 2024-12-33 ", {{13, end + " 2024-12-33"}, {15, factors_question}}},
       },
       report_screen(
           concat(concat(extremes_heading(), days_of("2025/01", 1, 2)), {last_row("2025/01/03")})),
       {}},
  };

  TmuxSession tmux = start_velmar(scratch);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const IntervalCase& c = cases[i];
    SCOPED_TRACE(c.what);
    start_case(tmux, i == 0);
    if (HasFatalFailure()) return;
    Rows screen = dates_screen();
    type_steps(tmux, screen, c.steps);
    if (HasFailure()) return;

    ASSERT_TRUE(answer(tmux, "N", "COMPUTE HIGHS AND LOWS (Y/N) ?")) << tmux.dump();
    ASSERT_TRUE(answer(tmux, "Y", "PRINT   HIGHS AND LOWS (Y/N) ?")) << tmux.dump();
    tmux.send_text("N");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for([&c](const Rows& rows) { return rows == c.report_end; }, patience))
        << "want\n"
        << numbered_rows(c.report_end) << "got\n"
        << tmux.dump();
    if (!c.report_start.empty()) {
      tmux.send_keys({"Home"});
      ASSERT_TRUE(
          tmux.wait_for([&c](const Rows& rows) { return rows == c.report_start; }, patience))
          << "want\n"
          << numbered_rows(c.report_start) << "got\n"
          << tmux.dump();
    }
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("COMPUTE HOURLY HEIGHTS (Y/N) ?", patience)) << tmux.dump();
    ASSERT_TRUE(answer(tmux, "N", "PLOT HEIGHTS (Y/N) ?")) << tmux.dump();
    ASSERT_TRUE(answer(tmux, "N", "GIVEN DATES AND TIMES (Y/N) ?")) << tmux.dump();
    ASSERT_TRUE(answer(tmux, "N", "DO ANOTHER CASE (Y/N) ?")) << tmux.dump();
  }
  tmux.send_text("N");
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_exit(patience), 0) << tmux.dump();
}

// A given-time row: the typed text, then the height ending at column 41, the rate at 50
// and the acceleration at 60.
std::string given_row(const std::string& typed, std::string_view height, std::string_view rate,
                      std::string_view acceleration) {
  std::string row = given_prompt + " " + typed;
  for (const auto& [end_column, text] :
       {std::pair{41u, height}, std::pair{50u, rate}, std::pair{60u, acceleration}}) {
    row.resize(end_column - text.size(), ' ');
    row += text;
  }
  return row;
}

struct GivenTimesCase {
  std::string what;
  std::string date;  // the interval's one day
  std::vector<Step> steps;
};

TEST(DateAnswersInATerminal, GivenTimesGiveTheirTimeOfDayOrAreAskedAgain) {
  ScratchDirectory scratch;
  write_s2_station(scratch);
  // Heights, rates and accelerations from 1.5 + cos(30 h + 90) (degrees, h the hours after
  // midnight) and its derivatives, worked out by hand and rounded to the columns' digits:
  // at 07:22 the angle is 311 degrees; at 10:00, 390; at 01:00, 120; at 14:30.5, 525.25.
  const std::vector<GivenTimesCase> cases = {
      {"refusals say why on the next row; the written form with one-digit fields",
       "2026/12/26",
       {
           {"12/26/2026",
            {{12, given_prompt + " 12/26/2026"}, {13, use_date_time_form}, {14, given_prompt}}},
           {"4E4/01/01/00:00",
            {{14, given_prompt + " 4E4/01/01/00:00"}, {15, beyond_16_bits}, {16, given_prompt}}},
           {"", {}},  // no digit: asked again on its row, with no message
           {"2026/12/26/7:22",
            {{16, given_row("2026/12/26/7:22", "2.16", "0.395", "-0.180")}, {17, given_prompt}}},
           {"2026-12-26T10",
            {{17, given_row("2026-12-26T10", "2.37", "-0.262", "-0.237")}, {18, given_prompt}}},
           // The middle of the interval is 2026/12/26 12:00: 2027/07/14 is 199.5 days after
           // it, 2027/07/15 200.5.
           {"2027/7/14/1:00",
            {{18, given_row("2027/7/14/1:00", "1.00", "-0.453", "0.137")}, {19, given_prompt}}},
           {"2027/7/15/1:00",
            {{19, given_prompt + " 2027/7/15/1:00"},
             {20, "DATE NOT WITHIN 200 DAYS OF MID-INTERVAL"},
             {21, given_prompt}}},
       }},
      {"minutes with decimals after a blank",
       "1993/05/03",
       {
           {"1993/5/3 14:30.5",
            {{12, given_row("1993/5/3 14:30.5", "0.53", "-0.133", "0.265")}, {13, given_prompt}}},
           {"1993/5/3 14:30",
            {{13, given_row("1993/5/3 14:30", "0.53", "-0.136", "0.265")}, {14, given_prompt}}},
       }},
  };

  TmuxSession tmux = start_velmar(scratch);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GivenTimesCase& c = cases[i];
    SCOPED_TRACE(c.what);
    start_case(tmux, i == 0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(answer(tmux, c.date, end_prompt)) << tmux.dump();
    ASSERT_TRUE(answer(tmux, c.date, factors_question)) << tmux.dump();
    for (const char* next : {"COMPUTE HIGHS AND LOWS", "COMPUTE HOURLY HEIGHTS", "PLOT HEIGHTS",
                             "GIVEN DATES AND TIMES"})
      ASSERT_TRUE(answer(tmux, "N", next)) << tmux.dump();
    ASSERT_TRUE(answer(tmux, "Y", "PRINT HEIGHTS (Y/N) ?")) << tmux.dump();

    Rows screen = {title_row(),
                   "",
                   shown(station_name, station_file_name),
                   "",
                   "HEIGHTS IN FEET.",
                   "",
                   "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.",
                   "",
                   "",
                   "            YYYY/MM/DD/HH:MM.MM    HT/CUR    RATE      ACCEL.",
                   "",
                   given_prompt};
    screen.resize(24);
    screen.push_back(std::string(26, ' ') + "TYPE 'Q' TO QUIT.");
    tmux.send_text("N");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for([&screen](const Rows& rows) { return rows == screen; }, patience))
        << "want\n"
        << numbered_rows(screen) << "got\n"
        << tmux.dump();
    type_steps(tmux, screen, c.steps);
    if (HasFailure()) return;
    ASSERT_TRUE(answer(tmux, "Q", "DO ANOTHER CASE (Y/N) ?")) << tmux.dump();
  }
  tmux.send_text("N");
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_exit(patience), 0) << tmux.dump();
}

}  // namespace
