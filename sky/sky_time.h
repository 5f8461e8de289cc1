// The time scales of the sun and moon computations: UTC instants as seconds since
// 1970-01-01 00:00 UTC, Julian days, and Terrestrial Time by way of Delta T.
#pragma once

inline constexpr double seconds_per_day = 86400.0;
inline constexpr double julian_day_of_unix_epoch = 2440587.5;  // 1970-01-01 00:00 UTC
inline constexpr double julian_day_j2000 = 2451545.0;          // 2000-01-01 12:00 TT
inline constexpr double days_per_julian_century = 36525.0;

// The Julian day (UT) of a UTC instant. UT1 and UTC differ by under a second, which is
// neglected here.
double julian_day_of_utc(double utc_seconds);
// The UTC instant of a Julian day (UT).
double utc_of_julian_day(double julian_day);

// Delta T = TT - UT in seconds for a decimal year: the harmonic engine's one rule
// (harmonic/delta_t, Espenak and Meeus 2006), which the constituents' arguments take too.
double delta_t_seconds(double decimal_year);

// Julian centuries of Terrestrial Time from J2000.0 for a UTC instant (Meeus, Astronomical
// Algorithms, 2nd ed., formula 22.1 with JDE = JD + Delta T).
double julian_centuries_tt(double utc_seconds);
