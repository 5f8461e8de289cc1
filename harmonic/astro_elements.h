// The astronomical elements of a prediction case (after Schureman): mean longitudes of
// moon, sun and perigees with their rates at the start instant, node, obliquity and
// inclination at the middle instant, and the angles and terms derived from them.
#pragma once

#include <array>

// Coefficients of the element cubics, value in degrees = c1 + c2 D + c3 D^2 + c4 D^3 with D
// in days since JD 2415020 (1899 December 31, 12:00). Rows s, h, p, p1, N, w, i.
inline constexpr int element_row_count = 7;
extern const std::array<std::array<double, 4>, element_row_count> element_coefficient;
inline constexpr double element_epoch_day = 2415020.0;
inline constexpr double lunar_eccentricity = 0.054900489;
// 0.01675104 held to single precision, as the original tables carried it.
inline constexpr double solar_eccentricity = static_cast<double>(0.01675104f);
inline constexpr double solar_ratio = 0.4602;

// The rate of element `row`'s cubic in degrees per day at D days since JD 2415020: its
// derivative c2 + 2 c3 D + 3 c4 D^2, evaluated as (3 c4 D + 2 c3) D + c2.
double element_rate_degrees_per_day(int row, double D);

struct AstroElements {
  // s, h, p, p1 at the start instant; N, w, i at the middle instant; radians in [0, 2pi).
  std::array<double, element_row_count> element{};
  // rates of s, h, p, p1 at the start instant, radians per hour; 0 for N, w, i.
  std::array<double, element_row_count> element_rate{};
  double I = 0;          // obliquity of the lunar orbit to the equator, radians
  double nu = 0;         // right ascension of the intersection
  double xi = 0;         // longitude in the moon's orbit of the intersection
  double nu_prime = 0;   // K1 argument term
  double nu_second = 0;  // K2 argument term
  double Qu = 0;         // M1 argument term
  double R = 0;          // L2 argument term
  double P = 0;          // lunar perigee at the middle instant minus xi (not reduced)
  double inv_Ra = 0;     // L2 amplitude term 1/Ra
  double inv_Qa = 0;     // M1 amplitude term 1/Qa
  double k1_num = 0, k1_den = 0;
  double k2_num = 0, k2_den = 0;
  double lunar_term = 0, solar_term = 0;
};

// Index names for element[] and element_rate[].
namespace element_index {
inline constexpr int s = 0, h = 1, p = 2, p1 = 3, N = 4, w = 5, i = 6;
}

AstroElements compute_elements(double start_day_number, double middle_day_number);

// Element `row` (element_index) in degrees, not reduced, `D` days after element_epoch_day:
// the cubic of Schureman's table.
double element_degrees(int row, double D);

// The spherical triangle of the moon's node (Schureman's Manual, paragraphs 57-64): from the
// obliquity of the ecliptic w, the inclination of the lunar orbit i and the longitude of the
// moon's node N (radians), the obliquity I of the lunar orbit to the equator, the right
// ascension nu of its intersection with the equator and that intersection's longitude xi in
// the moon's orbit, with the sines and cosines the node factors go on to use.
struct LunarIntersection {
  double I = 0, nu = 0, xi = 0;  // radians
  double cos_I = 0, sin_I = 0, sin_nu = 0, cos_nu = 0;
};
LunarIntersection lunar_intersection(double w, double i, double N);
