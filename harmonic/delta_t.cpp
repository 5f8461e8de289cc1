// Delta T by the polynomials of Espenak and Meeus, 1700-2150, and their parabola outside.
#include "harmonic/delta_t.h"

// Picks one formula by the half-open range of years that y falls in and evaluates it in t, the
// years since that range's own base year. The coefficients hold only for that base, so limits,
// base and coefficients change together. A year on a limit belongs to the later range.
double delta_t_seconds_of_year(double y) {
  if (y >= 1700.0 && y < 1800.0) {
    const double t = y - 1700.0;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t -
           t * t * t * t / 1174000.0;
  }
  if (y >= 1800.0 && y < 1860.0) {
    const double t = y - 1800.0;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    return 13.72 - 0.332447 * t + 0.0068612 * t2 + 0.0041116 * t3 - 0.00037436 * t4 +
           0.0000121272 * t4 * t - 0.0000001699 * t4 * t2 + 0.000000000875 * t4 * t3;
  }
  if (y >= 1860.0 && y < 1900.0) {
    const double t = y - 1860.0;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    return 7.62 + 0.5737 * t - 0.251754 * t2 + 0.01680668 * t3 - 0.0004473624 * t4 +
           t4 * t / 233174.0;
  }
  if (y >= 1900.0 && y < 1920.0) {
    const double t = y - 1900.0;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t -
           0.000197 * t * t * t * t;
  }
  if (y >= 1920.0 && y < 1941.0) {
    const double t = y - 1920.0;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y >= 1941.0 && y < 1961.0) {
    // The base year lies inside the range, so t runs from -9 to 11 and the odd powers change sign.
    const double t = y - 1950.0;
    return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
  }
  if (y >= 1961.0 && y < 1986.0) {
    const double t = y - 1975.0;
    return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
  }
  if (y >= 1986.0 && y < 2005.0) {
    const double t = y - 2000.0;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
           0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
  }
  if (y >= 2005.0 && y < 2050.0) {
    const double t = y - 2000.0;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (y - 1820.0) / 100.0;
  // The subtracted term joins the parabola to its neighbours: at 2050, u = 2.3 gives 149.28 -
  // 56.28 = 93.00, as the quadratic above does at t = 50, and it fades to 0 at 2150.
  if (y >= 2050.0 && y < 2150.0) return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
  // Also reached by NaN, which fails every comparison and comes out as NaN.
  return -20.0 + 32.0 * u * u;
}
