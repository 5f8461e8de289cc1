// Tests of the angle helpers: reduction into one turn and the quadrant arctangent.
#include "harmonic/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ReduceCase {
  double x, want;
};

TEST(ReduceDegrees, FallsInOneTurnAlsoForNegativeAngles) {
  const ReduceCase cases[] = {
      {0.0, 0.0},     {359.5, 359.5}, {360.0, 0.0},    {725.25, 5.25},
      {-30.0, 330.0}, {-360.0, 0.0},  {-720.5, 359.5}, {-0.25, 359.75},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(reduce_degrees(c.x), c.want, 1e-12) << "x = " << c.x;
  }
}

// x - floor(x/360)*360 taken literally at the edges: a negative x smaller in size than half a
// unit in the last place of 360 (about 2.8e-14) gives 360 itself, not 0; -0 gives +0 (-0 minus
// -0); NaN stays NaN.
TEST(ReduceDegrees, EdgesFollowTheFormulaLiterally) {
  const ReduceCase exact_cases[] = {
      {-1e-20, 360.0},
      {-1e-14, 360.0},
      {-0.0, 0.0},
  };
  for (const auto& c : exact_cases) {
    const double got = reduce_degrees(c.x);
    EXPECT_EQ(got, c.want) << "x = " << c.x;
    EXPECT_FALSE(std::signbit(got)) << "x = " << c.x;
  }
  // Large enough to show: 360 - 1e-10 lies below 360, so the result stays in the turn.
  EXPECT_EQ(reduce_degrees(-1e-10), 359.9999999999);
  EXPECT_LT(reduce_degrees(-1e-10), 360.0);
  EXPECT_TRUE(std::isnan(reduce_degrees(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ReduceRadians, FallsInOneTurnAlsoForNegativeAngles) {
  const ReduceCase cases[] = {
      {0.5, 0.5}, {2 * pi + 0.5, 0.5}, {-0.5, 2 * pi - 0.5}, {-7 * pi, pi}, {2 * pi, 0.0},
  };
  for (const auto& c : cases) {
    const double got = reduce_radians(c.x);
    EXPECT_NEAR(got, c.want, 1e-12) << "x = " << c.x;
    EXPECT_GE(got, 0.0);
    EXPECT_LT(got, 2 * pi);
  }
}

TEST(QuadrantAtan, CoversAllQuadrantsAndAZeroCosinePart) {
  struct Case {
    double a, b, want_degrees;
  };
  const Case cases[] = {
      {1, 1, 45},
      {1, -1, 135},
      {-1, -1, 225},
      {-1, 1, -45},
      {0, -1, 180},
      {0, 1, 0},
      {0, 0, 0},
      // b exactly 0: atan(a / 2e-35), within about 1e-35 radians of +-90 degrees.
      {1, 0, 90},
      {-1, 0, -90},
      // a / 2e-35 = 5e-6 radians, 2.8647889756541e-4 degrees (atan x = x to 1e-17 here).
      {1e-40, 0, 2.8647889756541e-4},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(quadrant_atan(c.a, c.b) / deg_to_rad, c.want_degrees, 1e-12)
        << "a = " << c.a << ", b = " << c.b;
  }
  // "Almost" +-90 degrees: never past them, so the result stays within (-pi/2, 3pi/2).
  EXPECT_LE(quadrant_atan(1, 0), pi / 2);
  EXPECT_GE(quadrant_atan(-1, 0), -pi / 2);
}

}  // namespace
