/*
 * Computes the Moon's place by summing periodic terms whose angles are whole multiples of four
 * basic arguments. lunar_position first evaluates those arguments for the given time, then runs
 * through both tables to build the sums for longitude, distance and latitude, and adds a few extra
 * terms. Only then are the sums scaled to degrees and kilometres, corrected for nutation and
 * converted to right ascension and declination. The tables are constant and nothing is kept
 * between calls.
 */
#include "sky/lunar_position.h"

#include <array>
#include <cmath>

#include "harmonic/angles.h"

namespace {

// One periodic term: multiples of D, M, M', F and the sine (and, for the distance, cosine)
// coefficients, in units of 1e-6 degree and 1e-3 km.
struct LongitudeDistanceTerm {
  int d, m, m_prime, f;
  // A coefficient of 0 leaves the term out of that sum; the last row of the table, for one,
  // affects the distance alone.
  double sigma_l, sigma_r;
};
// Latitude has its own set of multiples and a single sine coefficient, in units of 1e-6 degree.
struct LatitudeTerm {
  int d, m, m_prime, f;
  double sigma_b;
};

// Meeus Table 47.A: the periodic terms of the Moon's longitude and distance.
// Columns: D, M, M', F, sum-l coefficient, sum-r coefficient.
constexpr std::array<LongitudeDistanceTerm, 60> table_47a{{
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
}};

// Meeus Table 47.B: the periodic terms of the Moon's latitude.
// Columns: D, M, M', F, sum-b coefficient.
constexpr std::array<LatitudeTerm, 60> table_47b{{
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},  {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
}};

// The factor E^|m| of the terms that hold the Sun's mean anomaly (Meeus formula 47.6).
double eccentricity_factor(int m, double e) {
  // The sign of m does not matter here, and whatever is not 0, 1 or -1 is treated as 2, the
  // largest multiple in the tables. A row with a larger multiple would need another case.
  if (m == 0) return 1.0;
  if (m == 1 || m == -1) return e;
  return e * e;
}

}  // namespace

// Here t is in Julian centuries of TT from J2000.0, as nutation expects, and the same value serves
// the series, the nutation and the obliquity.
LunarPosition lunar_position(double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  // Mean longitude, mean elongation, the Sun's and the Moon's mean anomalies and the Moon's
  // argument of latitude (Meeus formulas 47.1-47.5), degrees.
  const double l_prime = reduce_degrees(218.3164477 + 481267.88123421 * t - 0.0015786 * t2 +
                                        t3 / 538841.0 - t4 / 65194000.0);
  // The polynomials grow by hundreds of thousands of degrees per century: at t = 1 this one is
  // about 445564.96, reduced to 244.96. Dropping full turns does not change the sines and cosines
  // below, because the multiples are whole numbers.
  const double d = reduce_degrees(297.8501921 + 445267.1114034 * t - 0.0018819 * t2 +
                                  t3 / 545868.0 - t4 / 113065000.0);
  const double m =
      reduce_degrees(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0);
  const double m_prime = reduce_degrees(134.9633964 + 477198.8675055 * t + 0.0087414 * t2 +
                                        t3 / 69699.0 - t4 / 14712000.0);
  const double f = reduce_degrees(93.2720950 + 483202.0175233 * t - 0.0036539 * t2 -
                                  t3 / 3526000.0 + t4 / 863310000.0);
  // These three angles enter only the additive terms after the table sums.
  const double a1 = reduce_degrees(119.75 + 131.849 * t);
  const double a2 = reduce_degrees(53.09 + 479264.290 * t);
  const double a3 = reduce_degrees(313.45 + 481266.484 * t);
  // Equals 1 at t = 0 and about 0.99748 at t = 1, where the terms with m = 2 or -2 are scaled by
  // its square, about 0.99496.
  const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;

  double sigma_l = 0.0;
  double sigma_r = 0.0;
  for (const auto& term : table_47a) {
    // The row {2, -1, -1, 0} gives the angle 2D - M - M', and its m of -1 makes the factor e.
    const double arg = (term.d * d + term.m * m + term.m_prime * m_prime + term.f * f) * deg_to_rad;
    const double factor = eccentricity_factor(term.m, e);
    // Longitude takes the sine and distance the cosine of the same angle, so one pass over the
    // table fills both sums.
    sigma_l += term.sigma_l * factor * std::sin(arg);
    sigma_r += term.sigma_r * factor * std::cos(arg);
  }
  double sigma_b = 0.0;
  for (const auto& term : table_47b) {
    const double arg = (term.d * d + term.m * m + term.m_prime * m_prime + term.f * f) * deg_to_rad;
    // The first row alone reaches 5128122 units, about 5.13 degrees, when F is 90 degrees.
    sigma_b += term.sigma_b * eccentricity_factor(term.m, e) * std::sin(arg);
  }
  // The additive terms for Venus, Jupiter and the flattening of the Earth (p. 338).
  sigma_l += 3958.0 * std::sin(a1 * deg_to_rad) + 1962.0 * std::sin((l_prime - f) * deg_to_rad) +
             318.0 * std::sin(a2 * deg_to_rad);
  // These terms are in the same 1e-6 degree units as the table, so they must be added before the
  // division below. They do not take the eccentricity factor.
  sigma_b += -2235.0 * std::sin(l_prime * deg_to_rad) + 382.0 * std::sin(a3 * deg_to_rad) +
             175.0 * std::sin((a1 - f) * deg_to_rad) + 175.0 * std::sin((a1 + f) * deg_to_rad) +
             127.0 * std::sin((l_prime - m_prime) * deg_to_rad) -
             115.0 * std::sin((l_prime + m_prime) * deg_to_rad);

  LunarPosition p{};
  // The reduction comes after the addition because the correction can carry the sum past a full
  // turn: 358 + 5 becomes 3.
  p.longitude_deg = reduce_degrees(l_prime + sigma_l / 1e6);
  // Latitude is left unreduced so that it keeps its sign, negative south of the ecliptic.
  p.latitude_deg = sigma_b / 1e6;
  // The cosine sum is in units of 1e-3 km. The first row alone, with M' = 0, takes about 20905 km
  // off the mean and leaves about 364095 km.
  p.distance_km = 385000.56 + sigma_r / 1000.0;
  // The angle that the Earth's equatorial radius of 6378.14 km spans at the Moon's distance, about
  // 0.949 degrees at 385000.56 km. It needs the distance from the line above.
  p.parallax_deg = std::asin(6378.14 / p.distance_km) / deg_to_rad;
  const Nutation n = nutation(t);
  // longitude_deg stays free of nutation, and the corrected value is stored separately for the
  // conversion below.
  p.apparent_longitude_deg = reduce_degrees(p.longitude_deg + n.longitude_deg);
  // The apparent longitude has to be paired with the obliquity that includes nutation, so that
  // both refer to the same equator and equinox.
  p.equatorial = equatorial_of_ecliptic(p.apparent_longitude_deg, p.latitude_deg,
                                        mean_obliquity_deg(t) + n.obliquity_deg);
  return p;
}
