// The lowest and highest astronomical tide at three tide stations against a second method:
// the harmonic sum straight from the database's constants with its own yearly equilibrium
// arguments and node factors (all its constituents, not only the 37), searched every three
// minutes over the same 19 years.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "extra/velimport/database_test_support.h"
#include "extra/velimport/direct_harmonic_sum.h"
#include "forecast/astronomical_tide_range.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/station_source.h"

namespace {

// The amplitudes stored to 0.001 ft and epochs to 0.1 degree, constituents outside the 37
// left out and the node factors of each month rather than of each year part the two
// methods by at most this much (feet).
constexpr double tolerance_ft = 0.05;

TEST(AstronomicalTide, LowestAndHighestAtThreeStationsAgreeWithADirectHarmonicSum) {
  SKIP_WITHOUT_DATABASE();
  for (const char* name :
       {"Seattle, Puget Sound, Washington", "Boston, Boston Harbor, Massachusetts",
        "San Francisco, San Francisco Bay, California"}) {
    SCOPED_TRACE(name);
    const auto station = database_station_named(name);
    ASSERT_TRUE(station);
    const FoundStation found = find_named_station(name, std::nullopt);
    StationPredictor predictor = station_predictor(found, *found.standard_offset_hours);
    const AstronomicalTideRange got = astronomical_tide_range(predictor);

    // The same 19 years of the station's local standard time, each year with its own tables.
    const double offset_days = *found.standard_offset_hours / 24;
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (int year = astronomical_first_year; year <= astronomical_last_year; ++year) {
      const DirectSum sum = direct_sum_for(*station, year, false);
      const double from = julian_day_number(year, 1, 1) - offset_days;
      const double to = julian_day_number(year + 1, 1, 1) - offset_days;
      for (const Extreme& e : direct_extremes(sum, from, to)) {
        lowest = std::min(lowest, e.value);
        highest = std::max(highest, e.value);
      }
    }
    std::cout << "[figures] " << name << ": LAT " << got.lowest << " ft (direct sum " << lowest
              << "), HAT " << got.highest << " ft (direct sum " << highest << ")\n";
    EXPECT_NEAR(got.lowest, lowest, tolerance_ft);
    EXPECT_NEAR(got.highest, highest, tolerance_ft);
    // Below the lowest low water datum and above every mean high water: a sanity bound.
    EXPECT_LT(got.lowest, 0);
    EXPECT_GT(got.highest, found.station.z0 * 1.5);
  }
}

}  // namespace
