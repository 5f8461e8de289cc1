// Tests of the angle helpers: reduction into one turn and the quadrant arctangent.
#include "harmonic/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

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
      {1e-40, 0, std::atan(1e-40 / 2e-35) * 180 / pi},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(quadrant_atan(c.a, c.b) * 180 / pi, c.want_degrees, 1e-12)
        << "a = " << c.a << ", b = " << c.b;
  }
  // "Almost" +-90 degrees: never past them, so the result stays within (-pi/2, 3pi/2).
  EXPECT_LE(quadrant_atan(1, 0), pi / 2);
  EXPECT_GE(quadrant_atan(-1, 0), -pi / 2);
}

}  // namespace
