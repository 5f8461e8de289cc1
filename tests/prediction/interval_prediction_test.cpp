// The prediction of an interval without any dialogue: the extremes and the series of a
// station made of one wave, against the cosine worked out by hand, and the overflow check.
#include "prediction/interval_prediction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/failure.h"
#include "common/locations.h"
#include "harmonic/angles.h"
#include "prediction/extreme_search.h"

namespace {

// One wave 2 cos(30 t - 40 degrees) + 0.5: maxima where 30 t = 40 + 360 n (t = 4/3 + 12 n
// hours), minima half a period later.
PredictionTerms one_wave() {
  PredictionTerms terms;
  terms.amplitude_factor[0] = 2;
  terms.speed[0] = 30 * deg_to_rad;
  terms.phase[0] = -40 * deg_to_rad;
  terms.amplitude_bound = 2;
  terms.z0 = 0.5;
  return terms;
}

TEST(FindExtremes, OneWaveGivesItsHighsAndLowsInOrder) {
  const std::vector<TideExtreme> got = find_extremes(one_wave(), 48);
  ASSERT_EQ(got.size(), 8u);
  for (std::size_t n = 0; n < got.size(); ++n) {
    SCOPED_TRACE(n);
    const bool maximum = n % 2 == 0;
    const double want_hours = 4.0 / 3.0 + 6.0 * static_cast<double>(n);
    EXPECT_EQ(got[n].maximum, maximum);
    // The refinement stops once its step is at most 0.005 hours.
    EXPECT_NEAR(got[n].hours_from_start, want_hours, 0.005);
    EXPECT_NEAR(got[n].sample.tide_value, maximum ? 2.5 : -1.5, 1e-4);
  }
}

TEST(FindExtremes, EndsWithoutExtremesWhenTheCurveIsFlat) {
  PredictionTerms flat;
  flat.z0 = 1;
  EXPECT_TRUE(find_extremes(flat, 24).empty());
}

TEST(PredictionSeries, SamplesAtTheStepFromTheFirstHour) {
  const std::vector<TimedSample> got = prediction_series(one_wave(), 0.25, 0.5, 5);
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t n = 0; n < got.size(); ++n) {
    const double t = 0.25 + 0.5 * static_cast<double>(n);
    EXPECT_EQ(got[n].hours_from_start, t);
    const double angle = (30 * t - 40) * deg_to_rad;
    EXPECT_NEAR(got[n].sample.tide_value, 2 * std::cos(angle) + 0.5, 1e-12) << t;
    EXPECT_NEAR(got[n].sample.tide_rate, -2 * 30 * deg_to_rad * std::sin(angle), 1e-12) << t;
  }
  EXPECT_TRUE(prediction_series(one_wave(), 0, 1, 0).empty());
  EXPECT_TRUE(prediction_series(one_wave(), 0, 1, -3).empty());
}

TEST(PredictInterval, AmplitudesBeyondTheRangeOfANumberAreAnOverflow) {
  StationData station;
  station.amplitude[0] = 1e308;
  station.amplitude[1] = 1e308;
  try {
    predict_interval(station, 2451544.5, 2451545.5);
    ADD_FAILURE() << "no overflow";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, failure_code::overflow);
    EXPECT_EQ(failure.location, location::prediction_range);
  }
}

}  // namespace
