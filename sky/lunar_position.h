// The Moon's apparent geocentric position, after Meeus, Astronomical Algorithms, 2nd ed.,
// ch. 47 (the main terms of Chapront's ELP-2000/82: about 10" in longitude, 4" in latitude).
#pragma once

#include "sky/earth_orientation.h"

struct LunarPosition {
  double longitude_deg;           // geometric lambda, mean equinox of date
  double latitude_deg;            // beta
  double distance_km;             // Delta, centre of the Earth to centre of the Moon
  double parallax_deg;            // equatorial horizontal parallax pi
  double apparent_longitude_deg;  // lambda + nutation in longitude
  Equatorial equatorial;          // apparent right ascension and declination
};

// The Moon at `t` Julian centuries of TT from J2000.0.
LunarPosition lunar_position(double t);
