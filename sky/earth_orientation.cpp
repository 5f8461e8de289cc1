/*
 * Evaluates the polynomials and short sine series that tie the ecliptic to the Earth's equator and
 * rotation. Callers add the nutation in obliquity to the mean obliquity themselves before passing
 * the sum to equatorial_of_ecliptic. The functions share no state and can be called in any order.
 */
#include "sky/earth_orientation.h"

#include <cmath>

#include "harmonic/angles.h"

Nutation nutation(double t) {
  // Longitude of the Moon's ascending node, mean longitudes of the Sun and the Moon (Meeus
  // ch. 22, p. 144), degrees.
  const double omega = (125.04452 - 1934.136261 * t) * deg_to_rad;
  const double l_sun = (280.4665 + 36000.7698 * t) * deg_to_rad;
  const double l_moon = (218.3165 + 481267.8813 * t) * deg_to_rad;
  const double dpsi_arcsec = -17.20 * std::sin(omega) - 1.32 * std::sin(2.0 * l_sun) -
                             0.23 * std::sin(2.0 * l_moon) + 0.21 * std::sin(2.0 * omega);
  const double deps_arcsec = 9.20 * std::cos(omega) + 0.57 * std::cos(2.0 * l_sun) +
                             0.10 * std::cos(2.0 * l_moon) - 0.09 * std::cos(2.0 * omega);
  // The series coefficients are in arcseconds, hence the division by 3600.
  return {dpsi_arcsec / 3600.0, deps_arcsec / 3600.0};
}

double mean_obliquity_deg(double t) {
  // Only the seconds part varies with time: at t = 0 it is 21.448, which makes the result about
  // 23.43929 degrees.
  const double arcsec = 21.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t;
  return 23.0 + 26.0 / 60.0 + arcsec / 3600.0;
}

double greenwich_mean_sidereal_deg(double julian_day_ut) {
  const double d = julian_day_ut - 2451545.0;
  const double t = d / 36525.0;
  // The Earth turns about 0.9856 degrees more than a full circle in a day, so d = 0 gives 280.4606
  // and d = 1 gives 281.4463 after reduction.
  return reduce_degrees(280.46061837 + 360.98564736629 * d + 0.000387933 * t * t -
                        t * t * t / 38710000.0);
}

Equatorial equatorial_of_ecliptic(double longitude_deg, double latitude_deg, double obliquity_deg) {
  const double lambda = longitude_deg * deg_to_rad;
  const double beta = latitude_deg * deg_to_rad;
  const double eps = obliquity_deg * deg_to_rad;
  // Using atan2 keeps the quadrant of the right ascension. Both arguments are the true components
  // divided by cos(beta), which is positive between the poles and so leaves the quadrant
  // unchanged.
  const double alpha = std::atan2(std::sin(lambda) * std::cos(eps) - std::tan(beta) * std::sin(eps),
                                  std::cos(lambda));
  const double delta =
      std::asin(std::sin(beta) * std::cos(eps) + std::cos(beta) * std::sin(eps) * std::sin(lambda));
  return {reduce_degrees(alpha / deg_to_rad), delta / deg_to_rad};
}
