// Tests of the highs-and-lows / floods-and-ebbs report: printed pages byte for byte against
// a second computation of the extremes, the screen rows, rounding to the minute, long
// gaps between extremes, the end of the search and the quit key.
#include "velmar/reports/report_extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "harmonic/astro_elements.h"
#include "harmonic/constituent_factors.h"
#include "prediction/extreme_search.h"
#include "report_test_station.h"

namespace {

using namespace std::chrono_literals;
using namespace report_test;
using velmar_fixture::ScriptedVelmar;

constexpr std::chrono::year_month_day may_1993{1993y / 5 / 1};
constexpr const char* tide_heading =
    "YEAR MO DA     TIME    HT      TIME    HT      TIME    HT      TIME    HT";
constexpr const char* current_heading =
    "YEAR MO DA     TIME    CUR     TIME    CUR     TIME    CUR     TIME    CUR";

std::string printed_heading(const TestStation& s) {
  std::string h = title_at_20() + "\r\n\r\n" + s.title + "\r\n\r\n";
  if (s.kind == 0) {
    h += "HIGHS AND LOWS IN FEET.\r\n\r\n" + std::string(local_time) + "\r\n\r\n";
    return h + tide_heading + "\r\n";
  }
  h += "FLOOD (+) AND EBB (-) IN KNOTS.\r\n\r\n" + std::string(local_time) + "\r\n\r\n";
  h += "AZIMUTH AT FLOOD =" + printf_text(" %g \xF8", s.flood_azimuth) +
       " AT EBB =" + printf_text(" %g \xF8", s.ebb_azimuth) + "\r\n\r\n";
  return h + current_heading + "\r\n";
}

// "     HH:MM" and the value in six places with one decimal: one sixteen-character entry.
std::string entry(int hours, int minutes, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "     %02d:%02d%6.1f", hours, minutes, value);
  return text;
}

// The date lines the report must print for extremes at `times` (hours from the start),
// each at most four to a date: the time cut to the minute after adding 0.00833 hours.
std::string printed_body(const TestStation& s, const std::vector<double>& times) {
  std::string body = "\r\n" + date_text(may_1993, 0);
  long day = 0;
  int on_line = 0;
  for (double t : times) {
    const double total = t + 0.00833;
    const long d = static_cast<long>(std::floor(total / 24));
    if (d != day) {
      body += "\r\n" + date_text(may_1993, d);
      day = d;
      on_line = 0;
    }
    const double hour_of_day = total - 24.0 * static_cast<double>(d);
    const int hh = static_cast<int>(std::floor(hour_of_day));
    const int mm = static_cast<int>(std::floor(60 * (hour_of_day - hh)));
    EXPECT_LT(++on_line, 5) << "the station has a date with five extremes at t=" << t;
    body += entry(hh, mm, reference_at(s, t).value);
  }
  return body;
}

struct RunResult {
  std::string printed;
  std::vector<std::string> rows;
};

RunResult run_extremes(const TestStation& s, int days, bool print = true,
                       std::chrono::year_month_day start = may_1993) {
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, start, days);
  type_line(v.keys, print ? "Y" : "N");
  type_text(v.keys, " ");  // the closing key
  report_extremes(v.velmar);
  EXPECT_TRUE(v.keys.keys.empty()) << "the closing key was not awaited";
  return {printer_bytes(v), screen_text_rows(v.console.screen)};
}

struct StationCase {
  const char* name;
  TestStation station;
};
void PrintTo(const StationCase& c, std::ostream* os) { *os << c.name; }

class ExtremesOverAMonth : public testing::TestWithParam<StationCase> {};

TEST_P(ExtremesOverAMonth, PrintsEveryExtremeOfTheSecondComputationByteForByte) {
  const TestStation s = GetParam().station;
  const int days = 31;
  const std::vector<double> times = reference_extremes(s, 24.0 * days);
  ASSERT_GT(times.size(), 100u);
  const RunResult run = run_extremes(s, days);
  const std::string want = printed_heading(s) + printed_body(s, times) + "\f\r\n";
  EXPECT_EQ(run.printed, want) << "want:\n" << want << "\ngot:\n" << run.printed;
  EXPECT_EQ(run.rows[24], hint_row("HIT ANY KEY TO CONTINUE."));
}

INSTANTIATE_TEST_SUITE_P(Stations, ExtremesOverAMonth,
                         testing::Values(StationCase{"tide", tide_station()},
                                         StationCase{"current", current_station()},
                                         StationCase{"hydraulic", hydraulic_station()}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A single wave of period `period_hours` whose maximum falls at `first_max_hours`.
TestStation single_wave(double period_hours, double first_max_hours, double amplitude = 1.0) {
  TestStation s;
  const double speed = 360.0 / period_hours;
  s.waves = {{amplitude, speed, -speed * first_max_hours}};
  return s;
}

TEST(ReportExtremes, ScreenRowsWhileRunningAndQuitAfterTheFirstExtreme) {
  struct Case {
    TestStation station;
    std::vector<std::string> rows;  // rows 3 to the first date line
  };
  const std::string first = "1993/05/01" + entry(5, 0, 1.0);
  TestStation tide = single_wave(12, 5);
  TestStation current = single_wave(12, 5);
  current.kind = 1;
  current.title = "TEST PASSAGE";
  current.flood_azimuth = 65;
  current.ebb_azimuth = 245.5;
  const std::vector<Case> cases = {
      {tide,
       {"TEST HARBOUR, OAHU", "", "HIGHS AND LOWS IN FEET.", "", local_time, "", tide_heading, "",
        first}},
      {current,
       {"TEST PASSAGE", "", "FLOOD(+) AND EBB(-) IN KNOTS.", "", local_time, "",
        "AZIMUTH AT FLOOD = 65  AT EBB = 245.5 \u00B0", "", current_heading, "", first}},
  };
  for (const Case& c : cases) {
    ScriptedVelmar v;
    load_station(v.velmar, c.station);
    set_case(v.velmar, may_1993, 3);
    type_line(v.keys, "N");
    v.keys.polls = {Key{'Q', false}};
    report_extremes(v.velmar);  // no closing key: a wait would end the input
    std::vector<std::string> want = {title_at_20(), ""};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    want.resize(24);
    want.push_back(hint_row("TYPE 'Q' TO QUIT."));
    EXPECT_EQ(screen_text_rows(v.console.screen), want) << v.dump();
    EXPECT_EQ(v.velmar.report.quit_report, 1);
    EXPECT_EQ(printer_bytes(v), "");
  }
}

TEST(ReportExtremes, AtItsEndTheScrollKeysLookBackToTheHeading) {
  // Extremes at 05:00, 11:00, 17:00 and 23:00 every day for 62 days, and the first one after
  // the end: a heading of 10 rows and 63 date lines, of which the last 24 rows stay.
  const TestStation s = single_wave(12, 5);
  std::vector<std::string> all = {
      title_at_20(), "", "TEST HARBOUR, OAHU", "", "HIGHS AND LOWS IN FEET.", "",
      local_time,    "", tide_heading,         ""};
  for (long d = 0; d < 62; ++d) {
    all.push_back(date_text(may_1993, d) + entry(5, 0, 1.0) + entry(11, 0, -1.0) +
                  entry(17, 0, 1.0) + entry(23, 0, -1.0));
  }
  all.push_back(date_text(may_1993, 62) + entry(5, 0, 1.0));
  const std::size_t kept = all.size() - 24;  // 49
  // The rows shown from a row of `all` on, and the hint on row 25.
  auto screen_from = [&all](std::size_t first) {
    std::vector<std::string> rows(all.begin() + static_cast<long>(first),
                                  all.begin() + static_cast<long>(first) + 24);
    rows.push_back(hint_row("HIT ANY KEY TO CONTINUE."));
    return rows;
  };
  const Key page_up = extended_key(scan_code::page_up);
  const Key page_down = extended_key(scan_code::page_down);
  const Key home = extended_key(scan_code::home);
  const Key end = extended_key(scan_code::end);
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::size_t first_row_shown;  // index in `all`
  };
  const std::vector<Case> cases = {
      {"PgUp shows the 24 rows above", {page_up}, kept - 24},
      {"PgUp twice", {page_up, page_up}, kept - 48},
      {"PgUp three times stops at the title", {page_up, page_up, page_up}, 0},
      {"Home shows the title and the heading", {home}, 0},
      {"PgDn after Home", {home, page_down}, 24},
      {"End shows the last rows", {home, end}, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedVelmar v;
    load_station(v.velmar, s);
    set_case(v.velmar, may_1993, 62);
    type_line(v.keys, "N");
    for (const Key& key : c.keys) v.keys.keys.push_back(key);
    // The input ends while the report still waits at its end.
    EXPECT_THROW(report_extremes(v.velmar), InputEnded);
    expect_screen_rows(shown_text_rows(v.console.screen), screen_from(c.first_row_shown));
    expect_screen_rows(v.console.screen, screen_from(kept));
  }
  // Any other key brings back the last rows and ends the report.
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 62);
  type_line(v.keys, "N");
  v.keys.keys.insert(v.keys.keys.end(), {home, page_down, Key{'x', false}});
  report_extremes(v.velmar);
  EXPECT_TRUE(v.keys.keys.empty());
  expect_screen_rows(shown_text_rows(v.console.screen), screen_from(kept));
}

TEST(ReportExtremes, QuitKeyIsTakenOnePollPerExtremeAndEjectsThePage) {
  ScriptedVelmar v;
  const TestStation s = single_wave(12, 5);
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 3);
  type_line(v.keys, "Y");
  // An "x" after the first extreme is dropped; "q" after the second ends the list.
  v.keys.polls = {Key{'x', false}, Key{'q', false}, Key{'Q', false}};
  report_extremes(v.velmar);
  EXPECT_EQ(v.keys.polls.size(), 1u);
  const std::string want =
      printed_heading(s) + "\r\n1993/05/01" + entry(5, 0, 1.0) + entry(11, 0, -1.0) + "\f\r\n";
  EXPECT_EQ(printer_bytes(v), want);
}

TEST(ReportExtremes, RoundsTheTimeOfDayToTheNearestMinute) {
  struct Case {
    double max_hours;  // of a maximum; the minima lie 15 hours before and after it
    std::string body;
  };
  const double h = 1.0 / 3600;  // one second
  const std::vector<Case> cases = {
      {9 + 5 * 60 * h + 20 * h,
       "\r\n1993/05/01" + entry(9, 5, 1.0) + "\r\n1993/05/02" + entry(0, 5, -1.0)},
      {9 + 5 * 60 * h + 40 * h,
       "\r\n1993/05/01" + entry(9, 6, 1.0) + "\r\n1993/05/02" + entry(0, 6, -1.0)},
      {23 + 59 * 60 * h + 45 * h, "\r\n1993/05/01" + entry(9, 0, -1.0) + "\r\n1993/05/02" +
                                      entry(0, 0, 1.0) + entry(15, 0, -1.0)},
  };
  for (const Case& c : cases) {
    const TestStation s = single_wave(30, c.max_hours);
    const RunResult run = run_extremes(s, 1);
    EXPECT_EQ(run.printed, printed_heading(s) + c.body + "\f\r\n") << "maximum at " << c.max_hours;
  }
}

TEST(ReportExtremes, FifthExtremeOfADateBeginsTheNextLineAtColumnOne) {
  // Extremes every 4.5 hours from 01:00: six on the first date, the first after the end
  // at 04:00 on the next.
  const TestStation s = single_wave(9, 1);
  const RunResult run = run_extremes(s, 1);
  const std::string line1 = "1993/05/01" + entry(1, 0, 1.0) + entry(5, 30, -1.0) +
                            entry(10, 0, 1.0) + entry(14, 30, -1.0);
  const std::string line2 = entry(19, 0, 1.0) + entry(23, 30, -1.0);
  const std::string line3 = "1993/05/02" + entry(4, 0, 1.0);
  EXPECT_EQ(run.printed,
            printed_heading(s) + "\r\n" + line1 + "\r\n" + line2 + "\r\n" + line3 + "\f\r\n");
  EXPECT_EQ(run.rows[10], line1);
  EXPECT_EQ(run.rows[11], line2);
  EXPECT_EQ(run.rows[12], line3);
  EXPECT_EQ(run.rows[13], "");
}

TEST(ReportExtremes, ExtremesDaysApartArePrintedOnTheirOwnDatesWithAnHourBelow24) {
  // Extremes every 50 hours from 10:00: 05/01 10:00, 05/03 12:00, 05/05 14:00, 05/07 16:00,
  // then 05/09 18:00, the first after the end of the seven days.
  const TestStation s = single_wave(100, 10);
  const RunResult run = run_extremes(s, 7);
  const std::string want = printed_heading(s) + "\r\n1993/05/01" + entry(10, 0, 1.0) +
                           "\r\n1993/05/03" + entry(12, 0, -1.0) + "\r\n1993/05/05" +
                           entry(14, 0, 1.0) + "\r\n1993/05/07" + entry(16, 0, -1.0) +
                           "\r\n1993/05/09" + entry(18, 0, 1.0) + "\f\r\n";
  EXPECT_EQ(run.printed, want);
}

TEST(ReportExtremes, SearchEndsAYearPastTheEndWithoutASignChange) {
  struct Case {
    const char* name;
    TestStation station;
    std::string body;
  };
  TestStation flat;
  flat.z0 = 2.5;
  flat.waves = {{0.0, 28.9841042, 0}};
  // A slow wave past its maximum at t = -1: its first turning point lies 8000 or 9000
  // hours past the end of a one-day case (8784 hours is the limit).
  const std::vector<Case> cases = {
      {"all amplitudes zero", flat, "\r\n1993/05/01"},
      {"minimum 8000 hours past the end", single_wave(2 * (24 + 8000 + 1), -1),
       "\r\n1993/05/01\r\n" + date_text(may_1993, (24 + 8000) / 24) + entry(8, 0, -1.0)},
      {"minimum 9000 hours past the end", single_wave(2 * (24 + 9000 + 1), -1), "\r\n1993/05/01"},
  };
  for (const Case& c : cases) {
    const RunResult run = run_extremes(c.station, 1);
    EXPECT_EQ(run.printed, printed_heading(c.station) + c.body + "\f\r\n") << c.name;
    EXPECT_EQ(run.rows[24], hint_row("HIT ANY KEY TO CONTINUE.")) << c.name;
  }
}

// The refinement on rates written out by hand, each with a sign change between the coarse
// points t = 1.5 and t = 3 (or, for the start on an extreme, 0 and 1.5): it ends on the
// zero of the rate inside that step, whatever the Newton steps would do, and leaves the
// sign after the extreme for the next coarse steps.
TEST(ExtremeSearch, RefinementEndsOnTheZeroInsideTheCoarseStep) {
  struct Case {
    const char* name;
    std::function<PredictionSample(double)> evaluate;
    double start_hours;    // where the search stands, its rate compared against
    double want_hours;     // the zero of the rate
    double within_hours;   // 0: exactly
    double want_previous;  // the rate left for the next coarse steps
  };
  // -(t - 2) + 0.5 sin(2 t + 2): its zero near 1.53 by bisection to 1e-12 hours.
  const auto damped_rate = [](double t) { return -(t - 2) + 0.5 * std::sin(2 * t + 2); };
  double lo = 1.5, hi = 3;
  while (hi - lo > 1e-12) (damped_rate((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
  const std::vector<Case> cases = {
      // With no curvature every step goes to the middle of the bracket: [1.5, 3] halved
      // until the step is 0.0029296875 hours, ending at 2.0009765625.
      {"rate jumps from +1 to -1 at t = 2, no curvature",
       [](double t) {
         return PredictionSample{0, t < 2 ? 1.0 : -1.0, 0};
       },
       1.5, 2.0009765625, 0, -1},
      // Middle steps to 2.25 (rate +1), then to 2.625, where the rate is 0.
      {"rate exactly 0 met during the refinement",
       [](double t) {
         return PredictionSample{0, t < 2.5 ? 1.0 : t < 2.7 ? 0.0 : -1.0, 0};
       },
       1.5, 2.625, 0, -1},
      {"rate exactly 0 at the coarse step where the sign changes",
       [](double t) {
         return PredictionSample{0, -(t - 3), -1};
       },
       1.5, 3, 0, -1},
      // Zeros at 2 and 3.2: the Newton step from t = 3 points past the coarse step to 3.2.
      {"Newton step leaving the coarse step for the next zero",
       [](double t) {
         return PredictionSample{0, -(t - 2) * (t - 3.2), -(2 * t - 5.2)};
       },
       1.5, 2, refinement_limit_hours, 1},
      // The Newton steps from t = 3 all point the right way but are damped to nothing near
      // t = 1.9, far from the zero.
      {"Newton steps damped to nothing before the zero",
       [&](double t) {
         return PredictionSample{0, damped_rate(t), -1 + std::cos(2 * t + 2)};
       },
       1.5, (lo + hi) / 2, refinement_limit_hours, -1},
      // A maximum exactly at t = 0, where the search starts with a rate of 0: the sign
      // before the change is the opposite of the falling rate found at 1.5.
      {"start exactly on a maximum",
       [](double t) {
         const double w = 2 * pi / 12;
         return PredictionSample{std::cos(w * t), -w * std::sin(w * t), -w * w * std::cos(w * t)};
       },
       0, 0, refinement_limit_hours, -1},
  };
  for (const Case& c : cases) {
    ExtremeSearch search;
    search.hours_from_start = c.start_hours;
    search.sample = c.evaluate(c.start_hours);
    search.previous_rate = search.sample.tide_rate;
    ASSERT_TRUE(find_next_extreme(search, 1.5, 1000, c.evaluate)) << c.name;
    if (c.within_hours == 0) {
      EXPECT_EQ(search.hours_from_start, c.want_hours) << c.name;
    } else {
      EXPECT_NEAR(search.hours_from_start, c.want_hours, c.within_hours) << c.name;
    }
    EXPECT_EQ(search.previous_rate, c.want_previous) << c.name;
    EXPECT_EQ(search.sample.tide_rate, c.evaluate(search.hours_from_start).tide_rate)
        << c.name << ": the sample is that of the extreme's time";
  }
}

TEST(ExtremeSearch, GivesUpPastTheLimitWithoutASignChange) {
  const auto evaluate = [](double) { return PredictionSample{0, 0.5, 0}; };
  ExtremeSearch search;
  search.previous_rate = 0.5;
  EXPECT_FALSE(find_next_extreme(search, 1.5, 30, evaluate));
  EXPECT_EQ(search.hours_from_start, 31.5);  // the first coarse step beyond 30 hours
}

// A station from the engine (elements, factors, prediction terms) for a month: the
// printed times agree to the minute with the sign changes of the rate of evaluate_tide
// sampled every minute.
TEST(ReportExtremes, PrintedTimesAgreeWithAFineScanOfTheRateSign) {
  ScriptedVelmar v;
  set_case(v.velmar, 2024y / 3 / 1, 30);
  const CaseSettings& c = v.velmar.settings;
  v.velmar.elements = compute_elements(c.start_date.parsed_day_number, c.middle_day_number);
  v.velmar.factors = compute_constituent_factors(v.velmar.elements);
  std::array<double, constituent_count> amplitude{}, epoch{};
  amplitude[constituent::M2] = 1.1;
  epoch[constituent::M2] = 110;
  amplitude[constituent::S2] = 0.4;
  epoch[constituent::S2] = 140;
  amplitude[constituent::N2] = 0.25;
  epoch[constituent::N2] = 95;
  amplitude[constituent::K1] = 0.5;
  epoch[constituent::K1] = 230;
  amplitude[constituent::O1] = 0.3;
  epoch[constituent::O1] = 215;
  v.velmar.terms = compute_prediction_terms(v.velmar.factors, amplitude, epoch, 1.5, false);
  v.velmar.station.z0 = 1.5;
  v.velmar.station.station_title = "ENGINE STATION";
  type_line(v.keys, "Y");
  type_text(v.keys, " ");
  report_extremes(v.velmar);

  // Printed times as minutes from the start, read from the date lines.
  const std::string printed = printer_bytes(v);
  std::vector<long> printed_minutes;
  long day = -1;
  std::size_t pos = printed.find("\r\n2024/");
  ASSERT_NE(pos, std::string::npos);
  for (std::size_t i = pos; i < printed.size();) {
    std::size_t end = printed.find("\r\n", i + 2);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(i + 2, end - i - 2);
    if (line.rfind("2024/", 0) == 0) {
      day = std::stol(line.substr(8, 2)) - 1 + (line.substr(5, 2) == "04" ? 31 : 0);
      line = line.substr(10);
    }
    for (std::size_t e = 0; e + 16 <= line.size(); e += 16) {
      const int hh = std::stoi(line.substr(e + 5, 2));
      const int mm = std::stoi(line.substr(e + 8, 2));
      printed_minutes.push_back(day * 1440 + hh * 60 + mm);
    }
    i = end;
    if (printed.compare(i, 1, "\f") == 0) break;
  }

  // Sign changes of the rate between whole minutes m and m + 1.
  std::vector<long> scan_minutes;
  double rate = evaluate_tide(v.velmar.terms, 0).tide_rate;
  for (long m = 0; scan_minutes.size() < printed_minutes.size() && m < 40 * 1440; ++m) {
    const double next = evaluate_tide(v.velmar.terms, static_cast<double>(m + 1) / 60.0).tide_rate;
    if ((rate > 0) != (next > 0)) scan_minutes.push_back(m);
    rate = next;
  }
  ASSERT_EQ(scan_minutes.size(), printed_minutes.size());
  ASSERT_GT(printed_minutes.size(), 100u);
  for (std::size_t k = 0; k < printed_minutes.size(); ++k) {
    EXPECT_TRUE(printed_minutes[k] == scan_minutes[k] || printed_minutes[k] == scan_minutes[k] + 1)
        << "extreme " << k << ": want minute " << scan_minutes[k] << " or the next, got "
        << printed_minutes[k];
  }
  EXPECT_GE(printed_minutes.back(), 30 * 1440);  // the last one at or after the end
}

}  // namespace
