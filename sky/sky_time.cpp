/*
 * Linear conversions between UTC seconds and Julian days, on which the Terrestrial Time centuries
 * build.
 */
#include "sky/sky_time.h"

#include "harmonic/delta_t.h"

double julian_day_of_utc(double utc_seconds) {
  return julian_day_of_unix_epoch + utc_seconds / seconds_per_day;
}

double utc_of_julian_day(double julian_day) {
  return (julian_day - julian_day_of_unix_epoch) * seconds_per_day;
}

double delta_t_seconds(double y) { return delta_t_seconds_of_year(y); }

double julian_centuries_tt(double utc_seconds) {
  const double jd = julian_day_of_utc(utc_seconds);
  // Delta T needs a year before TT is known, so the year comes from the UT day.
  const double decimal_year = 2000.0 + (jd - julian_day_j2000) / 365.25;
  const double jde = jd + delta_t_seconds(decimal_year) / seconds_per_day;
  return (jde - julian_day_j2000) / days_per_julian_century;
}
