// Tests of the Sun's and the Moon's positions, nutation and sidereal time against the worked
// examples of Meeus, Astronomical Algorithms, 2nd ed.
#include <gtest/gtest.h>

#include "sky/altitude_crossings.h"
#include "sky/earth_orientation.h"
#include "sky/lunar_position.h"
#include "sky/sky_time.h"
#include "sky/solar_position.h"
#include "sky_test_time.h"

namespace {

double centuries_of_jde(double jde) { return (jde - 2451545.0) / 36525.0; }

// Example 25.a: the Sun on 1992 October 13.0 TD.
TEST(SolarPosition, MeeusExample25a) {
  const SolarPosition sun = solar_position(centuries_of_jde(2448908.5));
  EXPECT_NEAR(sun.apparent_longitude_deg, 199.90895, 2e-5);
  EXPECT_NEAR(sun.distance_au, 0.99766, 1e-5);
  EXPECT_NEAR(sun.equatorial.right_ascension_deg, 198.38083, 2e-5);
  EXPECT_NEAR(sun.equatorial.declination_deg, -7.78507, 2e-5);
}

// Example 47.a: the Moon on 1992 April 12.0 TD. Meeus takes the nutation from the full
// series (delta psi = +0.004610 degree); the short one used here agrees within 0.5".
TEST(LunarPosition, MeeusExample47a) {
  const LunarPosition moon = lunar_position(centuries_of_jde(2448724.5));
  EXPECT_NEAR(moon.longitude_deg, 133.162655, 2e-6);
  EXPECT_NEAR(moon.latitude_deg, -3.229126, 2e-6);
  EXPECT_NEAR(moon.distance_km, 368409.7, 0.1);
  EXPECT_NEAR(moon.parallax_deg, 0.991990, 2e-6);
  EXPECT_NEAR(moon.apparent_longitude_deg, 133.167265, 1.5e-4);
  EXPECT_NEAR(moon.equatorial.right_ascension_deg, 134.688470, 2e-4);
  EXPECT_NEAR(moon.equatorial.declination_deg, 13.768368, 1e-4);
}

// Example 22.a: nutation and obliquity on 1987 April 10.0 TD (to the short series' 0.5" and
// 0.1").
TEST(EarthOrientation, MeeusExample22a) {
  const double t = centuries_of_jde(2446895.5);
  const Nutation n = nutation(t);
  EXPECT_NEAR(n.longitude_deg * 3600.0, -3.788, 0.5);
  EXPECT_NEAR(n.obliquity_deg * 3600.0, 9.443, 0.1);
  EXPECT_NEAR(mean_obliquity_deg(t), 23.0 + 26.0 / 60.0 + 27.407 / 3600.0, 1e-6);
}

// Examples 12.a and 12.b: sidereal time at Greenwich on 1987 April 10, 0h and 19h21m UT;
// 12.a also gives the apparent time 13h10m46.1351s.
TEST(EarthOrientation, MeeusExamples12aAnd12b) {
  const double hours_to_deg = 15.0;
  EXPECT_NEAR(greenwich_mean_sidereal_deg(2446895.5),
              (13.0 + 10.0 / 60.0 + 46.3668 / 3600.0) * hours_to_deg, 1e-6);
  EXPECT_NEAR(greenwich_mean_sidereal_deg(2446896.30625),
              (8.0 + 34.0 / 60.0 + 57.0896 / 3600.0) * hours_to_deg, 1e-6);
  EXPECT_NEAR(greenwich_apparent_sidereal_deg(utc(1987, 4, 10)),
              (13.0 + 10.0 / 60.0 + 46.1351 / 3600.0) * hours_to_deg, 0.05 / 3600.0 * 15.0);
}

// Delta T against observed values (rounded to a tenth of a second). After 2005 the
// expression is a prediction made in 2006 that runs up to 2.5 s ahead by 2020; a second of
// Delta T moves the Moon by half an arcsecond, far below a minute of any event.
TEST(SkyTime, DeltaTNearPublishedValues) {
  const struct {
    double year, want_seconds, tolerance;
  } cases[] = {{1977.1, 47.6, 0.6}, {1988.2, 55.9, 0.6}, {1992.3, 58.6, 0.6},
               {2000.0, 63.8, 0.3}, {2010.0, 66.1, 1.0}, {2020.0, 69.4, 2.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(delta_t_seconds(c.year), c.want_seconds, c.tolerance) << c.year;
  }
}

}  // namespace
