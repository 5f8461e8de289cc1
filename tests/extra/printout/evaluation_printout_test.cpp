// The printed output of velmar with its own evaluation and with a plain one, byte for byte.
//
// evaluate_tide computes the cosines and sines of all constituents side by side with
// polynomials; the plain evaluation kept here is the direct sum with the C library's cos
// and sin, constituent by constituent. The two differ in the last bits of a value at most,
// which must never show in print. The linker sends every call of evaluate_tide to the
// switch below (--wrap, see CMakeLists.txt), so that the very same program runs once with
// each evaluation.
//
// For each reference station of the harmonic constants database, imported as velimport
// imports it, velmar runs headless in this process with a month-long case drawn from a fixed
// seed: the elements and the constituent factor table printed, then all four reports
// printed (highs and lows or floods and ebbs, hourly values, the plot, a dozen given times).
// The two printer streams must be equal byte for byte; any difference fails, and so does a
// run that makes more evaluations than its case could need (a search without end).
//
// By default a sample: every 10th reference station, and the longest case (1365 days) at
// Seattle. Every station (about 2,000; a few minutes):
//   VELMAR_PRINTOUT_ALL_STATIONS=1 build/tests/extra/printout/test_printout
// Without the database (Debian package xtide-data) the tests skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/program_shell.h"
#include "extra/velimport/database_test_support.h"
#include "harmonic/angles.h"
#include "harmonic/tide_evaluation.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/station_import.h"
#include "velmar/velmar_driver.h"

namespace {

enum class Evaluation { program, plain };
Evaluation evaluation_in_use = Evaluation::program;
long calls[2] = {0, 0};

// A run ends with this exception once it has made more evaluations than its case could
// need, so that a search for highs and lows that runs on without end (finding the same
// turning point again and again) fails the test instead of hanging it.
struct RunsAway {};
long calls_left_in_run = 0;

// The evaluation as the formulas give it: for each constituent with an amplitude, theta
// reduced into one turn, then the C library's cosine and sine.
PredictionSample plain_evaluate_tide(const PredictionTerms& terms, double hours_from_start) {
  double S = 0.0;
  PredictionSample sample;
  for (int k = 0; k < constituent_count; ++k) {
    const double a = terms.amplitude_factor[k];
    if (a == 0.0) continue;
    const double speed = terms.speed[k];
    const double theta = reduce_radians(speed * hours_from_start + terms.phase[k]);
    const double c = a * std::cos(theta);
    S = S + c;
    sample.tide_rate = sample.tide_rate - std::sin(theta) * speed * a;
    sample.tide_acceleration = sample.tide_acceleration - speed * speed * c;
  }
  if (terms.signed_root) {
    const double sign = (S > 0.0) - (S < 0.0);
    S = sign * std::sqrt(std::fabs(S));
  }
  sample.tide_value = S + terms.z0;
  return sample;
}

}  // namespace

// The program's own evaluate_tide, and the switch that every call of it reaches instead.
PredictionSample program_evaluate_tide(
    const PredictionTerms& terms,
    double hours_from_start) __asm__("__real__Z13evaluate_tideRK15PredictionTermsd");
PredictionSample switched_evaluate_tide(
    const PredictionTerms& terms,
    double hours_from_start) __asm__("__wrap__Z13evaluate_tideRK15PredictionTermsd");

PredictionSample switched_evaluate_tide(const PredictionTerms& terms, double hours_from_start) {
  ++calls[static_cast<int>(evaluation_in_use)];
  if (--calls_left_in_run < 0) throw RunsAway{};
  return evaluation_in_use == Evaluation::plain ? plain_evaluate_tide(terms, hours_from_start)
                                                : program_evaluate_tide(terms, hours_from_start);
}

namespace {

std::string two_digits(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", value % 100);
  return text;
}

// One case: the dates as typed, the plot's time step and the given times.
struct PrintoutCase {
  std::string start_date;
  std::string end_date;
  std::string plot_step_hours;
  std::vector<std::string> given_times;
  long most_evaluations = 200000;  // some forty times what a month needs
};

// A month-long case from the seed: a start in 1950 to 2049 on day 1 to 28, the end the day
// before the same day of the next month (day 28 of the same month for a start on the 1st);
// given times on any day 1 to 28 of the starting month, before the start too.
PrintoutCase month_long_case(unsigned seed) {
  std::mt19937 random(seed);
  const unsigned year = 1950 + static_cast<unsigned>(random() % 100);
  const unsigned month = 1 + static_cast<unsigned>(random() % 12);
  const unsigned day = 1 + static_cast<unsigned>(random() % 28);
  const std::string start_month = std::to_string(year) + "/" + two_digits(month) + "/";
  PrintoutCase c;
  c.start_date = start_month + two_digits(day);
  if (day == 1) {
    c.end_date = start_month + "28";
  } else {
    const unsigned end_year = month == 12 ? year + 1 : year;
    const unsigned end_month = month == 12 ? 1 : month + 1;
    c.end_date = std::to_string(end_year) + "/" + two_digits(end_month) + "/" + two_digits(day - 1);
  }
  const char* steps[] = {"1", "0.5", "2", "0.25"};
  c.plot_step_hours = steps[static_cast<unsigned>(random() % 4)];
  for (int i = 0; i < 12; ++i) {
    const unsigned given_day = 1 + static_cast<unsigned>(random() % 28);
    const unsigned hour = static_cast<unsigned>(random() % 24);
    const unsigned minute = static_cast<unsigned>(random() % 60);
    c.given_times.push_back(start_month + two_digits(given_day) + "/" + two_digits(hour) + ":" +
                            two_digits(minute));
  }
  return c;
}

// velmar's printer stream for one case of the station in `data_file` (in the current
// directory) with the given evaluation; a failed run is a test failure, and so is one ended
// for making too many evaluations (`ran_away`).
std::string printout_of(const std::string& data_file, const PrintoutCase& c, Evaluation evaluation,
                        bool& ran_away) {
  evaluation_in_use = evaluation;
  calls_left_in_run = c.most_evaluations;
  ScriptedKeys keys;
  type_text(keys, "xx");  // start-up and notice screens
  for (const std::string& answer : {data_file, c.start_date, c.end_date}) type_line(keys, answer);
  type_line(keys, "Y");                                       // display the astronomical factors
  type_line(keys, "Y");                                       // print the elements
  type_line(keys, "Y");                                       // print the constituent factors
  type_text(keys, " ");                                       // after the factor table
  for (const char* line : {"Y", "Y"}) type_line(keys, line);  // highs and lows, printed
  type_text(keys, " ");
  for (const char* line : {"Y", "Y"}) type_line(keys, line);  // hourly values, printed
  type_text(keys, " ");
  for (const char* line : {"Y", "Y"}) type_line(keys, line);  // plot, printed
  type_line(keys, c.plot_step_hours);
  type_text(keys, " ");
  for (const char* line : {"Y", "Y"}) type_line(keys, line);  // given times, printed
  for (const std::string& time : c.given_times) type_line(keys, time);
  type_line(keys, "Q");
  type_line(keys, "N");  // no other case

  Console console = scripted_console(keys);
  Printer printer;
  printer.path = evaluation == Evaluation::plain ? "PLAIN.PRN" : "PROGRAM.PRN";
  std::filesystem::remove(printer.path);
  ProgramOutcome outcome;
  ran_away = false;
  try {
    outcome = run_velmar(console, printer, CivilDate{2024, 7, 4});
  } catch (const RunsAway&) {
    ran_away = true;
  }
  printer_close(printer);
  if (ran_away) return read_file_bytes(printer.path);
  EXPECT_EQ(outcome.status, exit_status::normal) << outcome.diagnostic << "\n"
                                                 << screen_dump(console.screen);
  EXPECT_TRUE(keys.keys.empty()) << keys.keys.size() << " keys left\n"
                                 << screen_dump(console.screen);
  return read_file_bytes(printer.path);
}

// Where two streams first differ, with the line of each there, for the failure message.
std::string first_difference(const std::string& plain, const std::string& program) {
  std::size_t at = 0;
  while (at < plain.size() && at < program.size() && plain[at] == program[at]) ++at;
  const auto line_at = [at](const std::string& bytes) {
    const std::size_t begin = bytes.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    return bytes.substr(from, bytes.find('\r', from) - from);
  };
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(plain.size()) +
         " / " + std::to_string(program.size()) + "\n  plain:   '" + line_at(plain) +
         "'\n  program: '" + line_at(program) + "'";
}

// Imports the station into the current directory and compares the two printouts of the
// case. False when velimport refuses the station (a kind this system cannot hold).
bool compare_printouts(const DatabaseStation& station, const PrintoutCase& c) {
  ImportOutcome imported;
  try {
    imported = import_station(station, std::string("STATION"));
  } catch (const ImportError&) {
    return false;
  }
  bool plain_ran_away = false, program_ran_away = false;
  const std::string plain = printout_of(imported.file_name, c, Evaluation::plain, plain_ran_away);
  const std::string program =
      printout_of(imported.file_name, c, Evaluation::program, program_ran_away);
  for (const bool ran_away : {plain_ran_away, program_ran_away})
    EXPECT_FALSE(ran_away) << station.name_utf8 << " (record " << station.record_number << "), "
                           << c.start_date << " to " << c.end_date << ": the run made more than "
                           << c.most_evaluations << " evaluations (a search without end)";
  EXPECT_GT(plain.size(), 10000u) << station.name_utf8 << ": too little printed";
  EXPECT_TRUE(plain == program) << station.name_utf8 << " (record " << station.record_number
                                << "), " << c.start_date << " to " << c.end_date << ", plot step "
                                << c.plot_step_hours << ": " << first_difference(plain, program);
  return true;
}

bool every_station_wanted() {
  const char* all = std::getenv("VELMAR_PRINTOUT_ALL_STATIONS");
  return all != nullptr && std::string(all) == "1";
}

TEST(EvaluationPrintout, EqualForReferenceStationsAndMonthLongCases) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<StationSummary> stations = reference_stations();
  ASSERT_GT(stations.size(), 1000u);
  const std::size_t stride = every_station_wanted() ? 1 : 10;
  calls[0] = calls[1] = 0;
  int compared = 0, refused = 0;
  for (std::size_t i = 0; i < stations.size(); i += stride) {
    const std::optional<DatabaseStation> station = read_database_station(stations[i].record_number);
    ASSERT_TRUE(station.has_value()) << stations[i].name_utf8;
    const ScratchDirectory scratch;
    const PrintoutCase c =
        month_long_case(20261222u + static_cast<unsigned>(station->record_number));
    (compare_printouts(*station, c) ? compared : refused) += 1;
    if (::testing::Test::HasFailure() && !every_station_wanted()) break;
  }
  std::printf("%d stations compared, %d not importable\n", compared, refused);
  EXPECT_GT(compared, static_cast<int>(stations.size() / stride) * 9 / 10);
  // Both evaluations really ran: the seam reached the program's code.
  EXPECT_GT(calls[0], 0);
  EXPECT_GT(calls[1], 0);
}

TEST(EvaluationPrintout, EqualForTheLongestCaseAtSeattle) {
  SKIP_WITHOUT_DATABASE();
  const std::optional<DatabaseStation> seattle =
      database_station_named("Seattle, Puget Sound, Washington");
  ASSERT_TRUE(seattle.has_value());
  const ScratchDirectory scratch;
  PrintoutCase c;
  c.start_date = "1990/01/01";
  c.end_date = "1993/09/26";  // 1365 days
  c.plot_step_hours = "1";
  c.most_evaluations = 2000000;
  for (const char* time : {"1989/12/31/23:59", "1991/06/15/12:30", "1993/09/27/00:00"})
    c.given_times.push_back(time);
  EXPECT_TRUE(compare_printouts(*seattle, c));
}

}  // namespace
