// Highs and lows of imported stations where the extremes search once went wrong: the
// report run on each (station chosen from the list, factors for the case, the printed
// list), against the extremes of a fine scan of the rate of the same curve. Throgs Neck
// repeated an extreme for ever; Port Townsend lost two high waters; Woods Hole printed a
// high twice in place of the day's higher one; Portland printed a high twelve minutes late.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "extra/velimport/printed_highs_and_lows.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/station_import.h"
#include "velmar/case_factors.h"
#include "velmar/report_test_station.h"
#include "velmar/reports/report_extremes.h"
#include "velmar/station_choice.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::year_month_day;

constexpr double rounding_hours = 0.00833;  // the report's rounding to the minute
constexpr double refinement_hours = 0.005;  // how far the search may end from the zero

// One printed entry: minutes from 00:00 of the starting date and the value as printed.
struct Entry {
  long minutes;
  std::string value;
};

std::string value_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.1f", value);
  return text;
}

long printed_minutes(double hours_from_start) {
  return static_cast<long>(std::floor((hours_from_start + rounding_hours) * 60));
}

// The zeros of the rate from t = 0 up to the first at or after `end_hours`: a scan every
// 36 seconds, each sign change closed in by bisection to 1e-9 hours.
std::vector<double> scanned_turns(const PredictionTerms& terms, double end_hours) {
  const auto rate = [&terms](double t) { return evaluate_tide(terms, t).tide_rate; };
  std::vector<double> turns;
  double t = 0;
  bool rising = rate(0) > 0;
  while (turns.empty() || turns.back() < end_hours) {
    const double next = t + 0.01;
    if ((rate(next) > 0) != rising) {
      double lo = t, hi = next;
      while (hi - lo > 1e-9) ((rate((lo + hi) / 2) > 0) == rising ? lo : hi) = (lo + hi) / 2;
      turns.push_back((lo + hi) / 2);
      rising = !rising;
    }
    t = next;
  }
  return turns;
}

// Days from `start` to the date "YYYY/MM/DD" that `text` begins with.
long days_after(year_month_day start, const std::string& text) {
  const year_month_day date{std::chrono::year{std::stoi(text.substr(0, 4))},
                            std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                            std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  return (std::chrono::sys_days(date) - std::chrono::sys_days(start)).count();
}

// The entries printed after the heading, read back from the date lines (and the lines an
// entry that did not fit begins), with the date of each line.
std::vector<Entry> printed_entries(const std::string& printed, year_month_day start) {
  std::vector<Entry> entries;
  const std::string first_date = report_test::date_text(start, 0);
  std::size_t at = printed.find("\r\n" + first_date);
  if (at == std::string::npos) return entries;
  long day = 0;
  for (at += 2; at < printed.size() && printed[at] != '\f';) {
    std::size_t end = printed.find("\r\n", at);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(at, end - at);
    if (line.size() >= 10 && line[4] == '/') {
      day = days_after(start, line);
      line = line.substr(10);
    }
    for (std::size_t e = 0; e + 16 <= line.size(); e += 16)
      entries.push_back(
          {day * 1440 + std::stol(line.substr(e + 5, 2)) * 60 + std::stol(line.substr(e + 8, 2)),
           line.substr(e + 10, 6)});
    at = end + 2;
  }
  return entries;
}

struct RegressionCase {
  const char* name;
  const char* wanted;  // as typed to velimport
  year_month_day first, last;
  // Entries the fault report names, "YYYY/MM/DD HH:MM" and the value where it gives one.
  std::vector<std::string> shown;
};
void PrintTo(const RegressionCase& c, std::ostream* os) { *os << c.name; }

class ExtremesAtImportedStations : public testing::TestWithParam<RegressionCase> {};

TEST_P(ExtremesAtImportedStations, PrintsTheTurnsOfAFineScanOfTheRate) {
  SKIP_WITHOUT_DATABASE();
  const RegressionCase& c = GetParam();
  velmar_fixture::ScriptedVelmar v;
  const auto summary = find_station(reference_stations(), c.wanted);
  const auto station = read_database_station(summary.record_number);
  ASSERT_TRUE(station);
  const ImportOutcome imported = import_station(*station, std::nullopt);

  type_line(v.keys, imported.file_name);
  choose_station(v.velmar);
  const int days =
      static_cast<int>((std::chrono::sys_days(c.last) - std::chrono::sys_days(c.first)).count()) +
      1;
  report_test::set_case(v.velmar, c.first, days);
  compute_case_factors(v.velmar);

  // The expected entries: each scanned turn at a minute and value that a search ending
  // within 0.005 hours of it may print.
  const double interval_hours = 24.0 * days;
  const std::vector<double> turns = scanned_turns(v.velmar.terms, interval_hours);
  for (std::size_t k = 1; k < turns.size(); ++k)
    ASSERT_GT(turns[k] - turns[k - 1], 1.5)
        << "turns closer than the coarse step: the case would not show the search alone";

  // A search that repeats itself is stopped after more entries than the scan has.
  type_line(v.keys, "Y");
  type_text(v.keys, " ");
  v.keys.polls.assign(turns.size() + 20, std::nullopt);
  v.keys.polls.push_back(Key{'Q', false});
  report_extremes(v.velmar);
  EXPECT_EQ(v.velmar.report.quit_report, 0) << "the list did not end";
  const std::vector<Entry> printed =
      printed_entries(read_file_bytes(v.velmar.printer.path), c.first);

  ASSERT_EQ(printed.size(), turns.size());
  for (std::size_t k = 0; k < turns.size(); ++k) {
    std::set<long> minutes;
    std::set<std::string> values;
    for (double t : {turns[k] - refinement_hours, turns[k], turns[k] + refinement_hours}) {
      minutes.insert(printed_minutes(t));
      values.insert(value_text(evaluate_tide(v.velmar.terms, t).tide_value));
    }
    EXPECT_TRUE(minutes.count(printed[k].minutes) && values.count(printed[k].value))
        << "extreme " << k << ": want minute " << printed_minutes(turns[k]) << ", "
        << value_text(evaluate_tide(v.velmar.terms, turns[k]).tide_value) << "; got minute "
        << printed[k].minutes << ", " << printed[k].value;
  }

  // The entries the fault report names, as the user saw the curve turn.
  for (const std::string& want : c.shown) {
    const long day = days_after(c.first, want);
    const long minutes =
        day * 1440 + std::stol(want.substr(11, 2)) * 60 + std::stol(want.substr(14, 2));
    const auto count = std::count_if(printed.begin(), printed.end(), [&](const Entry& e) {
      return e.minutes == minutes &&
             (want.size() <= 16 || e.value == value_text(std::stod(want.substr(17))));
    });
    EXPECT_EQ(count, 1) << want;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stations, ExtremesAtImportedStations,
    testing::Values(
        RegressionCase{
            "ThrogsNeck", "Throgs Neck", 1985y / 2 / 22, 1985y / 4 / 4, {"1985/02/26 21:27 1.2"}},
        RegressionCase{"PortTownsend",
                       "#777",
                       2026y / 1 / 1,
                       2026y / 1 / 31,
                       {"2026/01/13 03:10 7.7", "2026/01/14 03:51 8.5"}},
        RegressionCase{
            "WoodsHole", "Woods Hole", 2088y / 4 / 26, 2088y / 4 / 26, {"2088/04/26 12:07 1.9"}},
        RegressionCase{"PortlandMorrisonStreetBridge",
                       "Morrison Street Bridge",
                       2063y / 9 / 17,
                       2063y / 9 / 17,
                       {"2063/09/17 13:54"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The user's own steps: velimport, then velmar's highs and lows printed over the six weeks
// whose list never ended. Run under a time limit, so that a list without end shows as a
// killed program rather than a test that hangs.
TEST(VelmarWithAnImportedStation, ThrogsNeckHighsAndLowsComeToAnEnd) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun imported = run_program_headless({VELIMPORT_BINARY, "Throgs Neck"}, "");
  ASSERT_EQ(imported.status, 0) << imported.err;
  ASSERT_NE(imported.out.find("stored in THROGSNE.TID"), std::string::npos) << imported.out;
  // The last extreme is the first at or after the end of 04/04.
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(print_highs_and_lows(scratch.path(), "THROGSNE.TID", "1985/02/22",
                                               "1985/04/04", "1985/04/05", printed));
  const std::size_t day = printed.find("\r\n1985/02/26 ");
  ASSERT_NE(day, std::string::npos);
  const std::string line = printed.substr(day + 2, printed.find("\r\n", day + 2) - day - 2);
  EXPECT_NE(line.find("     21:27   1.2"), std::string::npos) << line;
  EXPECT_EQ(line.find("22:54"), std::string::npos) << line;
}

}  // namespace
