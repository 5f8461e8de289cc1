/*
 * Converts between UTC seconds, Julian days and Julian centuries of Terrestrial Time. The two day
 * conversions are inverse linear maps about the Unix epoch. julian_centuries_tt chains them with
 * Delta T, which is piecewise by year, with t measured from a different base year in most pieces.
 */
#include "sky/sky_time.h"

double julian_day_of_utc(double utc_seconds) {
  return julian_day_of_unix_epoch + utc_seconds / seconds_per_day;
}

double utc_of_julian_day(double julian_day) {
  return (julian_day - julian_day_of_unix_epoch) * seconds_per_day;
}

double delta_t_seconds(double y) {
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
  // The linear term of the 2050-2150 piece shrinks to zero at 2150, so it meets the long-term
  // parabola there without a jump.
  const double u = (y - 1820.0) / 100.0;
  if (y >= 2050.0 && y < 2150.0) {
    return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
  }
  return -20.0 + 32.0 * u * u;
}

double julian_centuries_tt(double utc_seconds) {
  const double jd = julian_day_of_utc(utc_seconds);
  // The year comes from UT, which avoids needing Delta T to find Delta T.
  const double decimal_year = 2000.0 + (jd - julian_day_j2000) / 365.25;
  const double jde = jd + delta_t_seconds(decimal_year) / seconds_per_day;
  return (jde - julian_day_j2000) / days_per_julian_century;
}
