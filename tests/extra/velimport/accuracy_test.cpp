// Imported stations predicted by the engine (at full precision: its values and its extreme
// times) against a direct harmonic sum from the database's own constants and its yearly
// equilibrium arguments and node factors.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "extra/velimport/database_test_support.h"
#include "extra/velimport/direct_harmonic_sum.h"
#include "harmonic/tide_evaluation.h"
#include "support/test_support.h"
#include "tools/databases/station_conversion.h"
#include "tools/velimport/station_import.h"

namespace {

struct AccuracyCase {
  const char* station;
  const char* file;  // the data file the import makes
  int year, first_month, first_day, last_month, last_day;
  double value_tolerance;   // station units
  double minute_tolerance;  // extreme times
};

struct Differences {
  double value = 0;  // largest |engine - direct| of the values, every 6 minutes
  double extreme_minutes = 0;
  double extreme_value = 0;
  std::size_t extremes = 0;
};

Differences compare(const AccuracyCase& c, const DatabaseStation& station, double local_hours) {
  const StationConstants loaded = load_station_file(c.file, 0).station;
  const double start = julian_day_number(c.year, c.first_month, c.first_day);
  const double end = julian_day_number(c.year, c.last_month, c.last_day) + 1;
  const double interval_hours = (end - start) * 24;
  const PredictionTerms terms = engine_terms(loaded, start, end, true);
  // The same year's tables, M1 left out of both sums: the database's M1 node factor
  // follows another formula than the engine's.
  const DirectSum direct = direct_sum_for(station, c.year, true);
  auto utc_of = [&](double hours_from_start) {
    return start + (hours_from_start - local_hours) / 24;
  };

  Differences d;
  for (double t = 0; t <= interval_hours; t += 0.1)
    d.value = std::max(d.value, std::fabs(evaluate_tide(terms, t).tide_value -
                                          direct_value(direct, utc_of(t)).value));
  const auto reference = direct_extremes(direct, utc_of(-3), utc_of(interval_hours + 3));
  const auto found = engine_extremes(terms, interval_hours);
  d.extremes = found.size();
  for (const auto& e : found) {
    const Extreme* nearest = nullptr;
    for (const auto& r : reference)
      if (!nearest || std::fabs(r.jd_utc - utc_of(e.hours_from_start)) <
                          std::fabs(nearest->jd_utc - utc_of(e.hours_from_start)))
        nearest = &r;
    if (!nearest) continue;
    d.extreme_minutes =
        std::max(d.extreme_minutes, std::fabs(nearest->jd_utc - utc_of(e.hours_from_start)) * 1440);
    d.extreme_value = std::max(d.extreme_value, std::fabs(nearest->value - e.value));
  }
  return d;
}

void PrintTo(const AccuracyCase& c, std::ostream* out) {
  *out << c.station << " " << c.year << "-" << c.first_month;
}

class ImportedStationAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(ImportedStationAccuracy, EngineAgreesWithTheDatabasesOwnTables) {
  SKIP_WITHOUT_DATABASE();
  const AccuracyCase& c = GetParam();
  const auto station = database_station_named(c.station);
  ASSERT_TRUE(station) << c.station;
  ScratchDirectory scratch;
  const ImportOutcome outcome = import_station(*station, std::nullopt);
  ASSERT_EQ(outcome.file_name, c.file);

  const Differences d = compare(c, *station, outcome.local_zone_hours);
  std::cout << "[figures] " << c.station << " " << c.year << "-" << c.first_month << ": values "
            << d.value << ", extreme times " << d.extreme_minutes << " min, extreme values "
            << d.extreme_value << " (" << d.extremes << " extremes)\n";
  EXPECT_GT(d.extremes, 50u);
  EXPECT_LE(d.value, c.value_tolerance) << "want values within " << c.value_tolerance;
  EXPECT_LE(d.extreme_value, c.value_tolerance);
  EXPECT_LE(d.extreme_minutes, c.minute_tolerance)
      << "want extremes within " << c.minute_tolerance << " min, got " << d.extreme_minutes;
}

// A month centred on the middle of the year takes the node factors where the yearly tables
// take them; in January the engine's factors (middle of January) and the tables' (middle of
// the year) part.
INSTANTIATE_TEST_SUITE_P(
    ImportedStations, ImportedStationAccuracy,
    ::testing::Values(
        AccuracyCase{"Seattle, Puget Sound, Washington", "SEATTLE.TID", 2021, 6, 17, 7, 17, 0.01,
                     1},
        AccuracyCase{"Sandy Hook, New Jersey", "SANDYHOO.TID", 2021, 6, 17, 7, 17, 0.01, 1},
        AccuracyCase{"San Diego Bay entrance, California Current", "SANDIEGO.CUR", 2021, 6, 17, 7,
                     17, 0.01, 1},
        AccuracyCase{"Seattle, Puget Sound, Washington", "SEATTLE.TID", 2021, 1, 1, 1, 31, 0.2, 6},
        AccuracyCase{"Sandy Hook, New Jersey", "SANDYHOO.TID", 2021, 1, 1, 1, 31, 0.2, 6},
        AccuracyCase{"San Diego Bay entrance, California Current", "SANDIEGO.CUR", 2021, 1, 1, 1,
                     31, 0.2, 6}),
    [](const ::testing::TestParamInfo<AccuracyCase>& param_info) {
      std::string name = param_info.param.file;
      name = name.substr(0, name.find('.')) +
             (param_info.param.first_month == 1 ? "_January" : "_July");
      return name;
    });

}  // namespace
