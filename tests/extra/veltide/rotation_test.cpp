// Values at a fixed step by rotation against the direct sum of the yearly method: a year of
// one-minute values at Anchorage (#899, 119 constituents) and at Hell Gate (#3, a hydraulic
// current, the signed root of the sum), each within 1e-9 of the station's units of the
// value the direct sum gives at that minute, across the year's seam too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "forecast/output_clock.h"
#include "forecast/station_predictor.h"
#include "tools/databases/station_source.h"

namespace {

TEST(RotatedValues, AYearOfMinutesWithin1e9OfTheDirectSum) {
  SKIP_WITHOUT_DATABASE();
  struct Case {
    const char* record;
    std::size_t constituents;
  };
  for (const Case& c : {Case{"#899", 119}, Case{"#3", 0}}) {
    SCOPED_TRACE(c.record);
    const FoundStation found = find_named_station(c.record, std::nullopt);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    if (c.constituents) {
      EXPECT_EQ(predictor.yearly.constituents.size(), c.constituents);
    }
    // 2027 and the first day of 2028: the seam re-anchors on the new year's terms.
    const std::int64_t from = *days_since_1970(2027, 1, 1) * 86400;
    const std::size_t count = 366 * 1440;
    std::vector<double> rotated(count);
    predicted_values_at_step(predictor, from, 60, count, rotated.data());
    double worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double direct = predicted_at(predictor, from + static_cast<std::int64_t>(i) * 60).value;
      worst = std::max(worst, std::fabs(rotated[i] - direct));
    }
    EXPECT_LE(worst, 1e-9);
  }
}

}  // namespace
