// Tests of the harmonic sum: its value at t = 0, its derivatives, the hydraulic root and
// times far from the start.
#include "harmonic/tide_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harmonic/angles.h"

namespace {

// Terms of a 1990 case at a station with every constituent present.
PredictionTerms full_station_terms(double z0, bool signed_root) {
  const ConstituentFactors f = compute_constituent_factors(compute_elements(2447892.5, 2448075.0));
  std::array<double, constituent_count> amplitude{}, epoch{};
  for (int k = 0; k < constituent_count; ++k) {
    amplitude[k] = 0.05 + 0.9 / (k + 1);
    epoch[k] = 17.0 * k - 100.0;
  }
  return compute_prediction_terms(f, amplitude, epoch, z0, signed_root);
}

TEST(EvaluateTide, AtTheStartTheArgumentsAreThePhases) {
  const PredictionTerms t = full_station_terms(2.25, false);
  long double want = 2.25L;
  for (int k = 0; k < constituent_count; ++k) {
    want += t.amplitude_factor[k] * std::cos(static_cast<long double>(t.phase[k]));
  }
  EXPECT_NEAR(evaluate_tide(t, 0.0).tide_value, static_cast<double>(want), 1e-12);
}

TEST(EvaluateTide, AStationWithoutConstituentsStaysAtItsMeanLevel) {
  const ConstituentFactors f = compute_constituent_factors(compute_elements(2447892.5, 2448075.0));
  const PredictionTerms t = compute_prediction_terms(f, {}, {}, 3.5, false);
  for (double hours : {-50.0, 0.0, 7.25, 8760.0}) {
    const PredictionSample got = evaluate_tide(t, hours);
    EXPECT_EQ(got.tide_value, 3.5) << "t = " << hours;
    EXPECT_EQ(got.tide_rate, 0.0) << "t = " << hours;
    EXPECT_EQ(got.tide_acceleration, 0.0) << "t = " << hours;
  }
}

TEST(EvaluateTide, RateAndAccelerationAgreeWithCentralDifferences) {
  const PredictionTerms t = full_station_terms(1.0, false);
  const double step = 1e-3;  // hours
  for (double hours : {0.0, 3.7, 101.2, 5000.9}) {
    const double before = evaluate_tide(t, hours - step).tide_value;
    const PredictionSample at = evaluate_tide(t, hours);
    const double after = evaluate_tide(t, hours + step).tide_value;
    const double rate = (after - before) / (2 * step);
    const double acceleration = (after - 2 * at.tide_value + before) / (step * step);
    EXPECT_NEAR(at.tide_rate, rate, 1e-5 * (1 + std::fabs(rate))) << "t = " << hours;
    EXPECT_NEAR(at.tide_acceleration, acceleration, 1e-3 * (1 + std::fabs(acceleration)))
        << "t = " << hours;
  }
}

TEST(EvaluateTide, FarTimesMatchTheUnreducedSum) {
  // Before the start and years after it, against the sum taken in long double without any
  // reduction of the arguments.
  const PredictionTerms t = full_station_terms(0.5, false);
  for (double hours : {-1000.25, 43800.5, 87600.0}) {
    long double want = 0.5L;
    for (int k = 0; k < constituent_count; ++k) {
      want += t.amplitude_factor[k] *
              std::cos(static_cast<long double>(t.speed[k]) * hours + t.phase[k]);
    }
    EXPECT_NEAR(evaluate_tide(t, hours).tide_value, static_cast<double>(want), 1e-9)
        << "t = " << hours;
  }
}

TEST(EvaluateTide, HydraulicCurrentIsTheSignedRootOfTheSumPlusZ0) {
  // One constituent of amplitude factor 8 and phase 120 degrees: S = 8 cos 120 = -4 at t = 0.
  PredictionTerms t;
  const double speed = 28.9841042 * deg_to_rad;
  t.speed[0] = speed;
  t.amplitude_factor[0] = 8.0;
  t.phase[0] = 2 * pi / 3;
  t.z0 = 0.5;
  t.signed_root = true;
  const PredictionSample got = evaluate_tide(t, 0.0);
  EXPECT_NEAR(got.tide_value, -1.5, 1e-12);
  // The rate and acceleration are those of S itself, not of its root.
  EXPECT_NEAR(got.tide_rate, -8.0 * std::sin(2 * pi / 3) * speed, 1e-12);
  EXPECT_NEAR(got.tide_acceleration, -speed * speed * -4.0, 1e-12);
  // A positive sum keeps its sign: S = +4 half a period later.
  const double half_period = pi / speed;
  EXPECT_NEAR(evaluate_tide(t, half_period).tide_value, 2.5, 1e-9);
  // An ordinary current takes the sum as it is.
  t.signed_root = false;
  EXPECT_NEAR(evaluate_tide(t, 0.0).tide_value, -3.5, 1e-12);
}

}  // namespace
