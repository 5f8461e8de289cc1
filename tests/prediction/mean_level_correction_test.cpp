// The mean level correction of a station derived by range ratios.
#include "prediction/mean_level_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/failure.h"
#include "harmonic/angles.h"

namespace {

using namespace constituent;

StationConstants example_station() {
  StationConstants s;
  s.amplitude[M2] = 1;
  s.amplitude[S2] = 0.2;
  s.amplitude[K1] = 0.1;
  s.amplitude[O1] = 0.1;
  s.minus_epoch[M2] = -100;
  s.minus_epoch[K1] = -50;
  s.minus_epoch[O1] = -50;
  s.minus_epoch[M4] = -123;  // does not matter while the M4 amplitude is 0
  s.minus_epoch[M6] = -77;   // does not matter while the M6 amplitude is 0
  return s;
}

TEST(MeanLevelCorrection, WorkedExamples) {
  // HW = LW = 1.02298 in size; G = 0.031 * 0.04 * (1 - exp(-1/0.24)) = 0.00122078.
  StationConstants plain = example_station();
  EXPECT_NEAR(mean_level_correction(plain), -0.00122078, 5e-9);

  // With M4 0.1 at phase 0: HW = 1.12298, LW = -0.92298, (HW + LW)/2 = 0.1.
  StationConstants with_m4 = example_station();
  with_m4.amplitude[M4] = 0.1;
  with_m4.minus_epoch[M4] = -200;
  EXPECT_NEAR(mean_level_correction(with_m4), 0.098779, 5e-7);
  EXPECT_NEAR(mean_level_correction(with_m4), 0.1 - 0.00122078, 5e-9);
}

TEST(MeanLevelCorrection, DiurnalRatioIsSymmetric) {
  StationConstants k1_larger = example_station();
  k1_larger.amplitude[K1] = 0.3;
  k1_larger.amplitude[O1] = 0.1;
  StationConstants o1_larger = example_station();
  o1_larger.amplitude[K1] = 0.1;
  o1_larger.amplitude[O1] = 0.3;
  EXPECT_DOUBLE_EQ(mean_level_correction(k1_larger), mean_level_correction(o1_larger));
  // q = 1/3, rD = 0.4: G = 0.031 * 0.16 * (1 - exp(-(1/3)/0.24)) at delta = 0.
  EXPECT_NEAR(mean_level_correction(k1_larger),
              -0.031 * 0.16 * (1 - std::exp(-(1.0 / 3) * 4.1666667598)), 1e-12);
}

TEST(MeanLevelCorrection, ZeroM2OrK1IsDivisionByZero) {
  for (int zero : {M2, K1}) {
    StationConstants s = example_station();
    s.amplitude[zero] = 0;
    try {
      mean_level_correction(s);
      ADD_FAILURE() << "no failure for a zero amplitude at " << zero;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, failure_code::division_by_zero);
    }
  }
}

// f(x) = sin x - J K R sin(phi - K x), degrees.
double phase_function(int J, int K, double R, double phi, double x) {
  return std::sin(x * deg_to_rad) - J * K * R * std::sin((phi - K * x) * deg_to_rad);
}

struct PhaseCase {
  int J, K;
  double R, phi;
};

TEST(SolvePhase, FindsTheFirstRootAboveMinus90) {
  // Second method: a fine scan from -90 for the first sign change, then bisection.
  const PhaseCase cases[] = {
      {+1, 2, 0.1, 0},    {-1, 2, 0.1, 0},   {+1, 2, 0.15, 37},    {-1, 2, 0.15, 37},
      {+1, 3, 0.05, 250}, {+1, 2, 0.3, 300}, {-1, 2, 0.02, 123.4},
  };
  for (const PhaseCase& c : cases) {
    double a = -90, b = -90;
    double fa = phase_function(c.J, c.K, c.R, c.phi, a);
    for (b = a + 0.01; b < 270; b += 0.01) {
      if ((phase_function(c.J, c.K, c.R, c.phi, b) > 0) != (fa > 0)) break;
      a = b;
    }
    for (int i = 0; i < 60; ++i) {
      double m = (a + b) / 2;
      if ((phase_function(c.J, c.K, c.R, c.phi, m) > 0) == (fa > 0))
        a = m;
      else
        b = m;
    }
    double got = solve_phase(c.J, c.K, c.R, c.phi);
    EXPECT_NEAR(got, a, 2e-3) << "J " << c.J << " K " << c.K << " R " << c.R << " phi " << c.phi;
    EXPECT_NEAR(phase_function(c.J, c.K, c.R, c.phi, got), 0, 1e-4);
  }
}

TEST(SolvePhase, ExactZeroOnAScanPointEndsThere) {
  EXPECT_EQ(solve_phase(+1, 2, 0, 45), 0.0);
  EXPECT_EQ(solve_phase(-1, 3, 0, 10), 0.0);
}

TEST(SolvePhase, NotANumberFailsInsteadOfScanningForever) {
  EXPECT_THROW(solve_phase(+1, 2, std::nan(""), 0), Failure);
}

}  // namespace
