#include "sky/solar_position.h"

#include <cmath>

#include "harmonic/angles.h"

SolarPosition solar_position(double t) {
  // Geometric mean longitude, mean anomaly and eccentricity of the Earth's orbit (Meeus
  // formulas 25.2-25.4).
  const double l0 = reduce_degrees(280.46646 + 36000.76983 * t + 0.0003032 * t * t);
  const double m = reduce_degrees(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
  const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
  const double m_rad = m * deg_to_rad;
  // The equation of the centre.
  const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m_rad) +
                   (0.019993 - 0.000101 * t) * std::sin(2.0 * m_rad) +
                   0.000289 * std::sin(3.0 * m_rad);
  const double true_longitude = l0 + c;
  const double nu = (m + c) * deg_to_rad;
  const double r = 1.000001018 * (1.0 - e * e) / (1.0 + e * std::cos(nu));  // formula 25.5
  // Apparent longitude and the obliquity corrected for it (p. 164 and formula 25.8).
  const double omega = (125.04 - 1934.136 * t) * deg_to_rad;
  const double lambda = true_longitude - 0.00569 - 0.00478 * std::sin(omega);
  const double eps = mean_obliquity_deg(t) + 0.00256 * std::cos(omega);
  return {reduce_degrees(lambda), r, equatorial_of_ecliptic(lambda, 0.0, eps)};
}
