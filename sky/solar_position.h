// The Sun's apparent geocentric position, after Meeus, Astronomical Algorithms, 2nd ed.,
// ch. 25 (the method of lower accuracy, about 0.01 degree).
#pragma once

#include "sky/earth_orientation.h"

struct SolarPosition {
  double apparent_longitude_deg;  // lambda, of the true equinox of date, aberration included
  double distance_au;             // R
  Equatorial equatorial;          // apparent right ascension and declination
};

// The Sun at `t` Julian centuries of TT from J2000.0.
SolarPosition solar_position(double t);
