// Tests of the astronomical elements against Meeus' modern mean elements and against the
// lunar-orbit angles worked out by vector geometry instead of Schureman's trigonometry.
#include "harmonic/astro_elements.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harmonic/angles.h"

namespace {

// Signed difference of two angles in degrees, in (-180, 180].
double angle_difference_degrees(double a, double b) { return std::remainder(a - b, 360.0); }

// Mean elements from Meeus, Astronomical Algorithms (2nd ed.), formulas 22.2, 25.2, 25.3 and
// chapter 47, in Julian centuries from J2000.0. They rest on later theories than the 1900
// cubics, and agree with them to a few thousandths of a degree over 1850 to 2100.
struct MeeusElements {
  double s, h, p, p1, N, w;  // degrees
};

MeeusElements meeus_elements(double julian_day) {
  const double T = (julian_day - 2451545.0) / 36525.0;
  const double moon_longitude = 218.3164477 + 481267.88123421 * T - 0.0015786 * T * T;
  const double moon_anomaly = 134.9633964 + 477198.8675055 * T + 0.0087414 * T * T;
  const double sun_longitude = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
  const double sun_anomaly = 357.52911 + 35999.05029 * T - 0.0001537 * T * T;
  return {moon_longitude,
          sun_longitude,
          moon_longitude - moon_anomaly,
          sun_longitude - sun_anomaly,
          125.0445479 - 1934.1362891 * T + 0.0020754 * T * T,
          23.4392911 - 0.0130042 * T};
}

TEST(ComputeElements, MeanElementsAgreeWithMeeus) {
  // 1850 (negative D), 1900, 1990, 2020, 2100; the middle instant half a year on.
  const double start_days[] = {2396758.5, 2415020.5, 2447892.5, 2458849.5, 2488069.5};
  const double tolerance_degrees = 0.005;
  for (double start : start_days) {
    const double middle = start + 182.5;
    const AstroElements e = compute_elements(start, middle);
    const MeeusElements at_start = meeus_elements(start);
    const MeeusElements at_middle = meeus_elements(middle);
    const double want[] = {at_start.s,  at_start.h,  at_start.p,
                           at_start.p1, at_middle.N, at_middle.w};
    for (int k = 0; k < 6; ++k) {
      const double got = e.element[k] / deg_to_rad;
      EXPECT_GE(got, 0.0);
      EXPECT_LT(got, 360.0);
      EXPECT_NEAR(angle_difference_degrees(got, want[k]), 0.0, tolerance_degrees)
          << "element " << k << " at JD " << start << ": want " << want[k] << " got " << got;
    }
    EXPECT_DOUBLE_EQ(e.element[element_index::i] / deg_to_rad, 5.1453964);
  }
}

TEST(ComputeElements, RatesAreThoseOfTheStartInstantInRadiansPerHour) {
  // Meeus' rates (degrees per Julian century, linear terms) turned into radians per hour.
  const double per_century_to_per_hour = deg_to_rad / (36525.0 * 24.0);
  const AstroElements e = compute_elements(2447892.5, 2448075.0);
  // The slow solar perigee (1.7 degrees a century) is known less closely in relative terms.
  const struct {
    int k;
    double degrees_per_century, relative_tolerance;
  } cases[] = {{element_index::s, 481267.88123421, 1e-6},
               {element_index::h, 36000.76983, 1e-6},
               {element_index::p, 481267.88123421 - 477198.8675055, 1e-5},
               {element_index::p1, 36000.76983 - 35999.05029, 5e-4}};
  for (const auto& c : cases) {
    const double want = c.degrees_per_century * per_century_to_per_hour;
    EXPECT_NEAR(e.element_rate[c.k] / want, 1.0, c.relative_tolerance) << "element " << c.k;
  }
  for (int k = element_index::N; k <= element_index::i; ++k) EXPECT_EQ(e.element_rate[k], 0.0);
}

// I, nu and xi by vectors: the pole of the moon's orbit, inclined i to the ecliptic with its
// ascending node at longitude N, turned into equatorial axes by the obliquity w.
struct OrbitAngles {
  double I, nu, xi;  // radians
};

OrbitAngles orbit_angles_by_vectors(double N, double w, double i) {
  const double pole_ecl[3] = {std::sin(i) * std::sin(N), -std::sin(i) * std::cos(N), std::cos(i)};
  auto to_equatorial = [w](const double v[3], double out[3]) {
    out[0] = v[0];
    out[1] = v[1] * std::cos(w) - v[2] * std::sin(w);
    out[2] = v[1] * std::sin(w) + v[2] * std::cos(w);
  };
  double pole[3];
  to_equatorial(pole_ecl, pole);
  const double I = std::acos(pole[2]);
  // Ascending node of the orbit on the equator: the equator's pole crossed with the orbit's.
  const double nu = std::atan2(pole[0], -pole[1]);
  const double A[3] = {std::cos(nu), std::sin(nu), 0.0};
  const double node_ecl[3] = {std::cos(N), std::sin(N), 0.0};
  double node[3];
  to_equatorial(node_ecl, node);
  // Arc along the orbit from the equator crossing A to the ecliptic node, signed about the
  // orbit's pole; xi is the node's longitude less that arc.
  const double cross[3] = {A[1] * node[2] - A[2] * node[1], A[2] * node[0] - A[0] * node[2],
                           A[0] * node[1] - A[1] * node[0]};
  const double sine = cross[0] * pole[0] + cross[1] * pole[1] + cross[2] * pole[2];
  const double cosine = A[0] * node[0] + A[1] * node[1] + A[2] * node[2];
  return {I, nu, N - std::atan2(sine, cosine)};
}

TEST(ComputeElements, LunarOrbitAnglesAgreeWithVectorGeometry) {
  // Middle instants spread over one turn of the node (18.6 years).
  for (int step = 0; step < 12; ++step) {
    const double middle = 2447892.5 + step * 566.0;
    const AstroElements e = compute_elements(middle, middle);
    const OrbitAngles want = orbit_angles_by_vectors(
        e.element[element_index::N], e.element[element_index::w], e.element[element_index::i]);
    EXPECT_NEAR(e.I, want.I, 1e-12) << "JD " << middle;
    EXPECT_NEAR(e.nu, want.nu, 1e-12) << "JD " << middle;
    EXPECT_NEAR(angle_difference_degrees(e.xi / deg_to_rad, want.xi / deg_to_rad), 0.0, 1e-9)
        << "JD " << middle;
    // I swings between w - i and w + i.
    EXPECT_GT(e.I / deg_to_rad, 18.29);
    EXPECT_LT(e.I / deg_to_rad, 28.60);
  }
}

TEST(ComputeElements, ValuesOfTheYear1990) {
  // 1990/01/01 to 1990/12/31: worked out separately from the coefficient table and the
  // element formulas with 30-digit decimal arithmetic.
  const AstroElements e = compute_elements(2447892.5, 2448075.0);
  const struct {
    const char* name;
    double got_radians, want_degrees;
  } cases[] = {
      {"s", e.element[element_index::s], 331.528074107293},
      {"h", e.element[element_index::h], 280.388955908805},
      {"p", e.element[element_index::p], 36.451813652891},
      {"p1", e.element[element_index::p1], 282.76845778937},
      {"N", e.element[element_index::N], 308.793076102771},
      {"w", e.element[element_index::w], 23.4405168537663},
      {"I", e.I, 26.9471127785818},
      {"nu", e.nu, -8.87322004997989},
      {"xi", e.xi, 351.964206589653},
      {"Qu", e.Qu, 19.3749511591744},
      {"R", e.R, 12.2684621632731},
      {"nu'", e.nu_prime, -6.27796870806629},
      {"nu''", e.nu_second, -6.57055750733858},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got_radians / deg_to_rad, c.want_degrees, 1e-9) << c.name;
  }
}

}  // namespace
