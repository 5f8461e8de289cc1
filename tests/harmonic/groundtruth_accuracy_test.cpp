// Accuracy of the harmonic engine against NOAA's published predictions.
//
// The stations' harmonic constants and datums, and NOAA's own predictions made from them,
// are kept beside the repository (shared/groundtruth). Each case here runs the engine the
// way velmar does for a case over the prediction window (elements at its start and middle,
// node factors for the middle of the window) and compares:
// - heights at NOAA's 6-minute times, or
// - extremes found by an independent fine scan of the predicted value (not the report's
//   search) with NOAA's published highs and lows.
// NOAA takes its node factors for the middle of each year and rounds its published values,
// so a minute or two and a few hundredths of a foot (a few millimetres) are expected.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "harmonic/astro_elements.h"
#include "harmonic/constituent_factors.h"
#include "harmonic/tide_evaluation.h"
#include "support/test_support.h"

namespace {

const std::filesystem::path groundtruth_root = VELMAR_GROUNDTRUTH;
constexpr double feet_per_metre = 1.0 / 0.3048;

struct Constants {
  std::array<double, constituent_count> amplitude{};      // station units
  std::array<double, constituent_count> epoch_degrees{};  // K' or G, as chosen
};

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

// The flat constituent tables list NOAA's 37 constituents in NOAA's order, which is also
// the order of the station data files (M2, S2, N2, K1, M4, O1, ... (MS)4).
enum class Phase { greenwich, local };
enum class Unit { metres, feet };
Constants read_constants(const std::filesystem::path& csv, Phase phase, Unit unit) {
  std::ifstream in(csv);
  std::string line;
  Constants constants;
  int k = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("number", 0) == 0) continue;
    const auto f = split(line, ',');
    if (f.size() < 7 || k >= constituent_count) continue;
    const double metres = std::stod(f[3]);
    constants.amplitude[k] = unit == Unit::metres ? metres : metres * feet_per_metre;
    constants.epoch_degrees[k] = std::stod(phase == Phase::greenwich ? f[5] : f[6]);
    ++k;
  }
  EXPECT_EQ(k, constituent_count) << csv;
  return constants;
}

// Terms for a case from 00:00 of start_day to 24:00 of end_day (day numbers of 00:00).
PredictionTerms case_terms(const Constants& c, double z0, double start_day, double end_day) {
  const double end_day_number = end_day + 1;
  const AstroElements elements = compute_elements(start_day, (start_day + end_day_number) / 2);
  const ConstituentFactors factors = compute_constituent_factors(elements);
  return compute_prediction_terms(factors, c.amplitude, c.epoch_degrees, z0, false);
}

// "2021-11-27 01:06" or "2019/08/15","00:06" -> minutes since 00:00 of the given day.
double minutes_since(int year, int month, int day, int hour, int minute, double start_day) {
  // Day number of 00:00 (Fliegel and van Flandern's integer form of the Julian day).
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  const long jdn = day + (153 * m + 2) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
  const double day_number = static_cast<double>(jdn) - 0.5;
  return (day_number - start_day) * 1440.0 + hour * 60.0 + minute;
}

struct Sample {
  double minutes;  // since 00:00 of the case's starting date
  double value;
};

bool have_groundtruth() { return std::filesystem::exists(groundtruth_root); }

// Compares predicted heights with a NOAA series of 6-minute heights; `scan` reads one line
// into year, month, day, hour, minute and the height, returning false for other lines.
struct SeriesErrors {
  int count = 0;
  double worst = 0;
  double rms = 0;
};
template <typename Scan>
SeriesErrors compare_series(const std::filesystem::path& csv, const PredictionTerms& terms,
                            double start_day, Scan scan) {
  std::ifstream in(csv);
  std::string line;
  SeriesErrors errors;
  double sum_squares = 0;
  while (std::getline(in, line)) {
    int y, mo, d, h, mi;
    double noaa;
    if (!scan(line, y, mo, d, h, mi, noaa)) continue;
    const double hours = minutes_since(y, mo, d, h, mi, start_day) / 60.0;
    const double error = evaluate_tide(terms, hours).tide_value - noaa;
    errors.worst = std::max(errors.worst, std::fabs(error));
    sum_squares += error * error;
    ++errors.count;
  }
  if (errors.count > 0) errors.rms = std::sqrt(sum_squares / errors.count);
  return errors;
}

// NOAA's 6-minute heights at two stations, each over its own span.
struct SeriesCase {
  const char* station;
  const char* note;
  const char* constants;
  const char* predictions;
  const char* line_format;  // sscanf: year, month, day, hour, minute, height
  double z0;                // metres
  double start_day, end_day;
  int count;
  double worst_limit, rms_limit;  // metres
};

TEST(GroundTruthAccuracy, SixMinuteHeightsInMetres) {
  if (!have_groundtruth()) SKIP_OR_FAIL_IN_CI("no ground truth at " << groundtruth_root);
  const SeriesCase cases[] = {
      {"1612340_honolulu",
       "2023-08-29 and 08-30, GMT, MLLW; Greenwich phases; MLLW lies 0.251 m below MSL",
       "constituents_2025-12-21.csv", "predictions.csv", "%d-%d-%d %d:%d,%lf", 0.251,
       2460185.5 /* 2023-08-29 */, 2460186.5, 480, 0.006, 0.003},
      {"8720218_mayport",
       "2019-08-15 to 09-15, GMT, on mean sea level; a station with large Sa and Ssa and "
       "shallow-water constituents",
       "constituents_2019-11-13.csv", "CO-OPS_8720218_wl.csv", "%d/%d/%d,%d:%d,%lf", 0.0,
       2458710.5 /* 2019-08-15 */, 2458741.5, 7680, 0.008, 0.005},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(std::string(c.station) + ": " + c.note);
    const auto dir = groundtruth_root / c.station;
    const Constants constants = read_constants(dir / c.constants, Phase::greenwich, Unit::metres);
    const PredictionTerms terms = case_terms(constants, c.z0, c.start_day, c.end_day);
    const char* format = c.line_format;
    const SeriesErrors errors = compare_series(
        dir / c.predictions, terms, c.start_day,
        [format](const std::string& line, int& y, int& mo, int& d, int& h, int& mi, double& value) {
          return std::sscanf(line.c_str(), format, &y, &mo, &d, &h, &mi, &value) == 6;
        });
    ASSERT_EQ(errors.count, c.count);
    std::printf("%s: %d heights, worst %.4f m, rms %.4f m\n", c.station, errors.count, errors.worst,
                errors.rms);
    EXPECT_LT(errors.worst, c.worst_limit) << "metres";
    EXPECT_LT(errors.rms, c.rms_limit) << "metres";
  }
}

TEST(GroundTruthAccuracy, SandyHookHighsAndLowsInFeetLocalStandardTime) {
  if (!have_groundtruth()) SKIP_OR_FAIL_IN_CI("no ground truth at " << groundtruth_root);
  // 2021-11-27 to 12-28, EST (the local epochs K' refer to 75 W), feet above MLLW, which
  // lies 0.785 m below mean sea level.
  const auto dir = groundtruth_root / "8531680_sandy_hook";
  const Constants c = read_constants(dir / "constituents_2019-11-13.csv", Phase::local, Unit::feet);
  const double start_day = 2459545.5;  // 2021-11-27
  const PredictionTerms terms = case_terms(c, 0.785 * feet_per_metre, start_day, 2459576.5);

  // Extremes by a fine scan of the value itself: a sample higher (or lower) than both
  // neighbours 1 minute apart, placed at the vertex of the parabola through the three.
  std::vector<Sample> extremes;
  const double step = 1.0 / 60.0;
  double before = evaluate_tide(terms, -step).tide_value;
  double here = evaluate_tide(terms, 0).tide_value;
  for (double hours = 0; hours < 33 * 24; hours += step) {
    const double after = evaluate_tide(terms, hours + step).tide_value;
    if ((here > before && here >= after) || (here < before && here <= after)) {
      const double offset = 0.5 * (before - after) / (before - 2 * here + after);
      extremes.push_back({(hours + offset * step) * 60.0, here});
    }
    before = here;
    here = after;
  }

  std::ifstream in(dir / "hilo_utc_derived.csv");
  std::string line;
  double worst_minutes = 0, worst_feet = 0, sum_squares = 0;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("utc_time", 0) == 0) continue;
    const auto f = split(line, ',');
    int y, mo, d, h, mi;
    if (f.size() < 7 || std::sscanf(f[1].c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5)
      continue;
    const double minutes = minutes_since(y, mo, d, h, mi, start_day);
    const double noaa_feet = std::stod(f[3]);
    const auto nearest =
        std::min_element(extremes.begin(), extremes.end(), [&](const Sample& a, const Sample& b) {
          return std::fabs(a.minutes - minutes) < std::fabs(b.minutes - minutes);
        });
    ASSERT_NE(nearest, extremes.end());
    const double dt = nearest->minutes - minutes;
    worst_minutes = std::max(worst_minutes, std::fabs(dt));
    worst_feet = std::max(worst_feet, std::fabs(nearest->value - noaa_feet));
    sum_squares += dt * dt;
    ++count;
  }
  ASSERT_EQ(count, 124);
  std::printf("Sandy Hook: %d extremes, worst %.2f min, rms %.2f min, worst %.3f ft\n", count,
              worst_minutes, std::sqrt(sum_squares / count), worst_feet);
  // NOAA's times are rounded to the minute: half a minute of that is rounding alone.
  EXPECT_LT(worst_minutes, 3.0);
  EXPECT_LT(std::sqrt(sum_squares / count), 1.5) << "minutes";
  // The constants are tabled to the millimetre, so their rounding alone is worth about
  // 0.01 ft at an extreme; NOAA's yearly node factors add the rest.
  EXPECT_LT(worst_feet, 0.05);
}

}  // namespace
