// The Earth's orientation for the sun and moon positions: nutation, the obliquity of the
// ecliptic and Greenwich sidereal time, after Meeus, Astronomical Algorithms, 2nd ed.
#pragma once

struct Nutation {
  double longitude_deg;  // delta psi
  double obliquity_deg;  // delta epsilon
};

// Nutation in longitude and obliquity to 0.5" and 0.1" (Meeus ch. 22, the short series
// after Table 22.A); `t` is Julian centuries of TT from J2000.0.
Nutation nutation(double t);

// The mean obliquity of the ecliptic (Meeus formula 22.2), degrees.
double mean_obliquity_deg(double t);

// Greenwich mean sidereal time at a Julian day of UT (Meeus formula 12.4), degrees in [0, 360).
double greenwich_mean_sidereal_deg(double julian_day_ut);

// Converts ecliptic longitude and latitude to right ascension and declination for an
// obliquity (Meeus formulas 13.3 and 13.4); all degrees, right ascension in [0, 360).
struct Equatorial {
  double right_ascension_deg;
  double declination_deg;
};
Equatorial equatorial_of_ecliptic(double longitude_deg, double latitude_deg, double obliquity_deg);
