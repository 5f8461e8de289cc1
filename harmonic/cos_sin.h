// The cosine and sine of an angle already reduced into one turn, by Taylor polynomials in
// plain arithmetic and selection, without a branch or a call, so that the compiler can
// evaluate several angles at once in vector registers; and floor without a call, for that
// reduction. Under -ffp-contract=off they give the same doubles at every vector width.
#pragma once

#include <cmath>

#include "harmonic/angles.h"

namespace cos_sin_detail {

inline constexpr double two_over_pi = 2.0 / pi;

// pi/2 in three parts: the first two have 33 significant bits, so that their products with
// a quadrant number up to 4 are exact; the third is the rest, rounded. Together they hold
// pi/2 to about 120 bits (from its hexadecimal expansion 1.921FB54442D18469898CC51701B8...).
inline constexpr double half_pi_1 = 0x1.921fb544p0;
inline constexpr double half_pi_2 = 0x1.0b4611a6p-34;
inline constexpr double half_pi_3 = 0x1.3198a2e037073p-69;

// 2^52: adding and then subtracting it rounds a smaller double to an integer.
inline constexpr double integer_magic = 0x1p52;

// floor(y) without a call (std::floor is one only where the processor has no rounding
// instruction): y rounded to the nearest integer by the 2^52 addition (exact for |y| below
// 2^52, where every larger double already is an integer), one less when that lies above y.
// Equal to std::floor(y) for every double y except -0.0, which gives +0.0.
inline double floor_of(double y) {
  const double magic = std::copysign(integer_magic, y);
  const double rounded = (y + magic) - magic;
  const double nearest = std::fabs(y) < integer_magic ? rounded : y;
  return nearest - (nearest > y ? 1.0 : 0.0);
}

// The Taylor coefficients of sin r = r + r^3 P(r^2) and cos r = 1 - r^2/2 + r^4 Q(r^2)
// (1/n!, alternating). On |r| <= pi/4 the first neglected terms, r^19/19! and r^18/18!, are
// below 1E-19 and 3E-18: a fraction of a unit in the last place.
inline constexpr double sin_3 = -1.0 / 6.0;
inline constexpr double sin_5 = 1.0 / 120.0;
inline constexpr double sin_7 = -1.0 / 5040.0;
inline constexpr double sin_9 = 1.0 / 362880.0;
inline constexpr double sin_11 = -1.0 / 39916800.0;
inline constexpr double sin_13 = 1.0 / 6227020800.0;
inline constexpr double sin_15 = -1.0 / 1307674368000.0;
inline constexpr double sin_17 = 1.0 / 355687428096000.0;
inline constexpr double cos_4 = 1.0 / 24.0;
inline constexpr double cos_6 = -1.0 / 720.0;
inline constexpr double cos_8 = 1.0 / 40320.0;
inline constexpr double cos_10 = -1.0 / 3628800.0;
inline constexpr double cos_12 = 1.0 / 479001600.0;
inline constexpr double cos_14 = -1.0 / 87178291200.0;
inline constexpr double cos_16 = 1.0 / 20922789888000.0;

// The cosine and sine of theta, for theta in [0, 2pi) give or take a rounding.
inline void cos_sin_of(double theta, double& cos_out, double& sin_out) {
  // theta = n pi/2 + r with n in 0..4 and |r| <= pi/4 (a little more at a rounding of n).
  const double n = (theta * two_over_pi + integer_magic) - integer_magic;
  // r as r_high + r_low: theta - n*half_pi_1 is exact (the two are within a factor of two,
  // or n is 0); the low part keeps what the rounding of the next subtraction dropped.
  const double r1 = theta - n * half_pi_1;
  const double w = n * half_pi_2;
  const double r_high = r1 - w;
  const double r_low = ((r1 - r_high) - w) - n * half_pi_3;

  // The polynomials by Estrin's scheme (pairs of coefficients, then the powers z^2 and
  // z^4): a shorter chain of dependent operations than Horner's rule. The terms beyond the
  // first two lie far below the last place of the result, so the grouping costs nothing in
  // accuracy.
  const double z = r_high * r_high;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p = ((sin_3 + sin_5 * z) + z2 * (sin_7 + sin_9 * z)) +
                   z4 * ((sin_11 + sin_13 * z) + z2 * (sin_15 + sin_17 * z));
  // sin(r_high + r_low) = sin r_high + r_low cos r_high; cos r_high is 1 to well within the
  // size of r_low against the result.
  const double sin_r = r_high + (r_high * z * p + r_low);
  const double q = ((cos_4 + cos_6 * z) + z2 * (cos_8 + cos_10 * z)) +
                   z4 * ((cos_12 + cos_14 * z) + z2 * cos_16);
  // 1 - z/2 is formed as w2 plus the exact part it rounded away, so the cosine near pi/4
  // (where z/2 is 0.3) loses no accuracy; cos(r_high + r_low) = cos r_high - r_low r_high.
  const double half_z = 0.5 * z;
  const double w2 = 1.0 - half_z;
  const double cos_r = w2 + (((1.0 - w2) - half_z) + (z2 * q - r_high * r_low));

  // Quadrant n: cos theta, sin theta = (cos r, sin r), (-sin r, cos r), (-cos r, -sin r),
  // (sin r, -cos r); n = 4 is n = 0.
  const double cos_magnitude = n == 1.0 || n == 3.0 ? sin_r : cos_r;
  const double sin_magnitude = n == 1.0 || n == 3.0 ? cos_r : sin_r;
  cos_out = n == 1.0 || n == 2.0 ? -cos_magnitude : cos_magnitude;
  sin_out = n == 2.0 || n == 3.0 ? -sin_magnitude : sin_magnitude;
}

}  // namespace cos_sin_detail

using cos_sin_detail::cos_sin_of;
using cos_sin_detail::floor_of;
