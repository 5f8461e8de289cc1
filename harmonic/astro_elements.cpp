// The astronomical elements of a prediction case, after Schureman's Manual of Harmonic
// Analysis and Prediction of Tides (US Coast and Geodetic Survey Special Publication 98).
#include "harmonic/astro_elements.h"

#include <cmath>

#include "harmonic/angles.h"
#include "harmonic/time_scale.h"

// Mean longitudes of moon (s), sun (h), lunar perigee (p) and solar perigee (p1), longitude
// of the moon's node (N), obliquity of the ecliptic (w) and inclination of the lunar orbit
// (i), in degrees as cubics in days since JD 2415020 (Schureman's
// table of the fundamental elements).
const std::array<std::array<double, 4>, element_row_count> element_coefficient = {{
    {270.434164, 13.1763965268, -8.500E-13, +3.90E-20},  // s
    {279.696678, 0.9856473354, +2.267E-13, 0.0},         // h
    {334.329556, 0.1114040803, -7.739E-12, -2.60E-19},   // p
    {281.220833, 0.0000470684, +3.390E-13, +7.00E-20},   // p1
    {259.183275, -0.0529539222, +1.557E-12, -5.00E-20},  // N
    {23.452294, -0.00000035626, -1.230E-15, +1.03E-20},  // w
    {5.1453964, 0.0, 0.0, 0.0},                          // i
}};

namespace {

double square(double x) { return x * x; }

}  // namespace

double element_degrees(int row, double D) {
  const std::array<double, 4>& c = element_coefficient[static_cast<std::size_t>(row)];
  return ((c[3] * D + c[2]) * D + c[1]) * D + c[0];
}

LunarIntersection lunar_intersection(double w, double i, double N) {
  LunarIntersection x;
  x.cos_I = std::cos(w) * std::cos(i) - std::sin(w) * std::sin(i) * std::cos(N);
  x.sin_I = std::sqrt(1.0 - x.cos_I * x.cos_I);
  x.I = quadrant_atan(x.sin_I, x.cos_I);
  x.sin_nu = std::sin(i) * std::sin(N) / x.sin_I;
  x.cos_nu = std::sqrt(1.0 - x.sin_nu * x.sin_nu);
  x.nu = quadrant_atan(x.sin_nu, x.cos_nu);
  x.xi = N - quadrant_atan(std::sin(w) * std::sin(N) / x.sin_I,
                           std::cos(N) * x.cos_nu + std::sin(N) * x.sin_nu * std::cos(w));
  return x;
}

double element_rate_degrees_per_day(int row, double D) {
  const std::array<double, 4>& c = element_coefficient[static_cast<std::size_t>(row)];
  return (3.0 * c[3] * D + 2.0 * c[2]) * D + c[1];
}

AstroElements compute_elements(double start_day_number, double middle_day_number) {
  AstroElements e;  // every element and rate starts at 0

  // s, h, p, p1 and their rates at the start instant.
  const double D_start = start_day_number - element_epoch_day;
  for (int k = element_index::s; k <= element_index::p1; ++k) {
    e.element[k] = reduce_degrees(element_degrees(k, D_start));
    e.element_rate[k] = element_rate_degrees_per_day(k, D_start);
  }
  // N, w, i at the middle instant; no rates.
  const double D_middle = middle_day_number - element_epoch_day;
  for (int k = element_index::N; k <= element_index::i; ++k) {
    e.element[k] = reduce_degrees(element_degrees(k, D_middle));
  }
  for (int k = 0; k < element_row_count; ++k) {
    e.element[k] = e.element[k] * deg_to_rad;
    e.element_rate[k] = e.element_rate[k] * deg_to_rad / hours_per_day;  // radians per hour
  }

  const double p = e.element[element_index::p];
  const double N = e.element[element_index::N];
  const double w = e.element[element_index::w];
  const double i = e.element[element_index::i];

  // Obliquity of the lunar orbit to the equator; the right ascension of the intersection,
  // nu, and its longitude in the moon's orbit, xi.
  const LunarIntersection node = lunar_intersection(w, i, N);
  e.I = node.I;
  e.nu = node.nu;
  e.xi = node.xi;
  const double cosI = node.cos_I, sinI = node.sin_I;
  const double sin_nu = node.sin_nu, cos_nu = node.cos_nu;

  // Weights of the lunar and solar parts of K1 and K2.
  e.lunar_term = 0.75 * lunar_eccentricity * lunar_eccentricity + 0.5;
  e.solar_term = (0.75 * solar_eccentricity * solar_eccentricity + 0.5) * solar_ratio;

  // K1: nu' and the node factor.
  const double A = std::sin(2.0 * e.I) * e.lunar_term;
  const double B = std::sin(2.0 * w) * e.solar_term;
  e.nu_prime = quadrant_atan(A * sin_nu, A * cos_nu + B);
  e.k1_num = std::sqrt(A * A + 2.0 * A * B * cos_nu + B * B);
  e.k1_den = std::sin(2.0 * w) * ((1.0 - 1.5 * square(std::sin(i))) * e.lunar_term + e.solar_term);

  // K2: 2 nu'' and the node factor.
  const double C = sinI * sinI * e.lunar_term;
  const double E = square(std::sin(w)) * e.solar_term;
  e.nu_second = quadrant_atan(C * std::sin(2.0 * e.nu), C * std::cos(2.0 * e.nu) + E) / 2.0;
  e.k2_num = std::sqrt(C * C + 2.0 * C * E * std::cos(2.0 * e.nu) + E * E);
  e.k2_den =
      square(std::sin(w)) * ((1.0 - 1.5 * square(std::sin(i))) * e.lunar_term + e.solar_term);

  // The perigee is carried from the start instant to the middle one with its start rate.
  e.P = p +
        (middle_day_number - start_day_number) * hours_per_day * e.element_rate[element_index::p] -
        e.xi;

  // L2: R and 1/Ra.
  const double sin2_half_I = square(std::sin(e.I / 2.0));
  const double cos2_half_I = square(std::cos(e.I / 2.0));
  e.R = quadrant_atan(6.0 * sin2_half_I * std::sin(2.0 * e.P),
                      cos2_half_I - 6.0 * sin2_half_I * std::cos(2.0 * e.P));
  const double t2 = std::tan(e.I / 2.0);
  e.inv_Ra = std::sqrt(1.0 - 12.0 * t2 * t2 * std::cos(2.0 * e.P) + 36.0 * t2 * t2 * t2 * t2);

  // M1: Qu and 1/Qa.
  const double G = cosI / cos2_half_I;
  e.inv_Qa = std::sqrt(0.25 + 1.5 * G * std::cos(2.0 * e.P) + 2.25 * G * G);
  e.Qu = quadrant_atan(std::sin(2.0 * e.P), std::cos(2.0 * e.P) + 3.0 * G);
  return e;
}
