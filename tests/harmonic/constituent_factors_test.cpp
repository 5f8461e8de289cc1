// Tests of the constituent speeds, equilibrium arguments, node factors and prediction terms.
#include "harmonic/constituent_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "harmonic/angles.h"

namespace {

using namespace constituent;

const AstroElements year_1990 = compute_elements(2447892.5, 2448075.0);

TEST(ConstituentTable, NamesInTheirFixedOrder) {
  EXPECT_EQ(constituent_names[0], "M2");
  EXPECT_EQ(constituent_names[3], "K1");
  EXPECT_EQ(constituent_names[15], "Lmbda2");
  EXPECT_EQ(constituent_names[30], "(2SM)2");
  EXPECT_EQ(constituent_names[36], "(MS)4");
  for (int k = 0; k < constituent_count; ++k) EXPECT_LE(constituent_names[k].size(), 6u);
}

TEST(ConstituentSpeeds, FollowFromTheElementRatesAtTheSpeedEpoch) {
  // Element rates at JD 2451544 by hand from the coefficient table: c2 + 2 c3 D + 3 c4 D^2
  // degrees per day with D = 36524, divided by 24.
  const double D = 2451544.0 - 2415020.0;
  const double s_rate = (13.1763965268 + 2 * -8.5e-13 * D + 3 * 3.9e-20 * D * D) / 24;
  const double h_rate = (0.9856473354 + 2 * 2.267e-13 * D) / 24;
  const double p_rate = (0.1114040803 + 2 * -7.739e-12 * D + 3 * -2.6e-19 * D * D) / 24;
  const double p1_rate = (0.0000470684 + 2 * 3.39e-13 * D + 3 * 7e-20 * D * D) / 24;
  const auto speed = constituent_speeds_degrees(s_rate, h_rate, p_rate, p1_rate);
  // The published speed of M2 (NOS), 28.9841042 degrees per hour.
  EXPECT_NEAR(speed[M2], 28.9841042, 5e-8);
  // The solar constituents are whole multiples of T' = 15 degrees per hour, exactly.
  EXPECT_EQ(speed[S2], 30.0);
  EXPECT_EQ(speed[S4], 60.0);
  EXPECT_EQ(speed[S6], 90.0);
  EXPECT_EQ(speed[S1], 15.0);
}

TEST(ConstituentFactors, SpeedsInRadiansPerHourAndSolarArgumentsFromT180) {
  const ConstituentFactors f = compute_constituent_factors(year_1990);
  const struct {
    int k;
    double speed_degrees, argument_degrees;
  } cases[] = {{S2, 30, 0}, {S4, 60, 0}, {S6, 90, 0}, {S1, 15, 180}};
  for (const auto& c : cases) {
    EXPECT_NEAR(f.speed[c.k] / deg_to_rad, c.speed_degrees, 1e-12) << constituent_names[c.k];
    EXPECT_NEAR(f.equilibrium_argument[c.k] / deg_to_rad, c.argument_degrees, 1e-9)
        << constituent_names[c.k];
  }
  // (MS)4 = M2 + S2 in argument: the two differ by 2T = 360 degrees.
  EXPECT_NEAR(f.equilibrium_argument[MS4], f.equilibrium_argument[M2], 1e-12);
  for (int k = 0; k < constituent_count; ++k) {
    EXPECT_GE(f.equilibrium_argument[k], 0.0) << constituent_names[k];
    EXPECT_LT(f.equilibrium_argument[k], 2 * pi) << constituent_names[k];
  }
}

TEST(ConstituentFactors, NodeFactorsSharedWithinTheirGroups) {
  // Over a turn of the node, so that every factor moves.
  for (double start = 2447892.5; start < 2447892.5 + 6800; start += 1700) {
    const ConstituentFactors f = compute_constituent_factors(compute_elements(start, start + 180));
    const auto factor = [&](int k) { return f.node_factor[k]; };
    for (int k : {S2, S4, S6, S1, Ssa, Sa, T2, R2, P1}) {
      EXPECT_EQ(factor(k), 1.0) << constituent_names[k];
    }
    for (int k : {N2, Nu2, Mu2, TwoN2, Lmbda2, TwoSM2, MS4}) {
      EXPECT_EQ(factor(k), factor(M2)) << constituent_names[k];
    }
    for (int k : {Rho1, Q1, TwoQ1}) EXPECT_EQ(factor(k), factor(O1)) << constituent_names[k];
    EXPECT_EQ(factor(MSf), factor(Mm));
    // The compound ones are powers and products of their parts.
    const double fM2 = factor(M2);
    EXPECT_NEAR(factor(M4), fM2 * fM2, 1e-15);
    EXPECT_NEAR(factor(M6), fM2 * fM2 * fM2, 1e-15);
    EXPECT_NEAR(factor(M8), fM2 * fM2 * fM2 * fM2, 1e-15);
    EXPECT_NEAR(factor(M3), fM2 * std::sqrt(fM2), 1e-15);
    EXPECT_NEAR(factor(MK3), fM2 * factor(K1), 1e-15);
    EXPECT_NEAR(factor(TwoMK3), fM2 * fM2 * factor(K1), 1e-15);
    EXPECT_NE(factor(M2), factor(O1));
  }
}

TEST(PredictionTerms, CombineFactorsWithTheStationConstants) {
  const ConstituentFactors f = compute_constituent_factors(year_1990);
  std::array<double, constituent_count> amplitude{}, epoch{};
  amplitude[M2] = 1.25, epoch[M2] = 300;
  amplitude[K1] = 0.5, epoch[K1] = 10;
  amplitude[O1] = 0.375, epoch[O1] = -20;
  // 1990 values worked out separately (30-digit arithmetic): f and V0+u of M2, K1, O1.
  const PredictionTerms t = compute_prediction_terms(f, amplitude, epoch, 1.5, false);
  EXPECT_NEAR(t.amplitude_factor[M2], 1.25 * 0.976947918014, 1e-11);
  EXPECT_NEAR(t.amplitude_factor[K1], 0.5 * 1.07953770544, 1e-11);
  EXPECT_NEAR(t.amplitude_factor[O1], 0.375 * 1.12826068015, 1e-11);
  EXPECT_EQ(t.amplitude_factor[S2], 0.0);
  // The phase is not reduced: an epoch beyond the argument leaves it negative.
  EXPECT_NEAR(t.phase[M2] / deg_to_rad, 259.396616882 - 300, 1e-8);
  EXPECT_NEAR(t.phase[K1] / deg_to_rad, 16.6669246169 - 10, 1e-8);
  EXPECT_NEAR(t.phase[O1] / deg_to_rad, 240.134440924 + 20, 1e-8);
  EXPECT_EQ(t.z0, 1.5);
  EXPECT_EQ(t.speed, f.speed);
  const double sum = 1.25 * 0.976947918014 + 0.5 * 1.07953770544 + 0.375 * 1.12826068015;
  EXPECT_NEAR(t.amplitude_bound, sum, 1e-11);
  // Ordinary currents keep the sum; hydraulic currents take its root.
  EXPECT_NEAR(compute_prediction_terms(f, amplitude, epoch, 0, false).amplitude_bound, sum, 1e-11);
  EXPECT_NEAR(compute_prediction_terms(f, amplitude, epoch, 0, true).amplitude_bound,
              std::sqrt(sum), 1e-11);
}

}  // namespace
