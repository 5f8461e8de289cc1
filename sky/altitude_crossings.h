// The instants at which a body's altitude crosses its standard altitude as seen from a place
// on the Earth: the rising and setting search of the sun and moon events.
#pragma once

#include <functional>
#include <vector>

#include "sky/earth_orientation.h"

// A place on the Earth: geodetic latitude (north positive) and longitude (east positive).
struct Observer {
  double latitude_deg;
  double longitude_deg;
};

// A body's apparent geocentric place at an instant, and the altitude of its centre at which
// it is said to rise or set (h0 of Meeus, Astronomical Algorithms, 2nd ed., ch. 15).
struct BodyPlace {
  Equatorial equatorial;
  double standard_altitude_deg;
};
using BodyPlaceAt = std::function<BodyPlace(double utc_seconds)>;

// Greenwich apparent sidereal time at a UTC instant: the mean sidereal time (Meeus 12.4)
// plus the equation of the equinoxes (nutation in longitude times cos epsilon), degrees.
double greenwich_apparent_sidereal_deg(double utc_seconds);

// The body's geometric altitude minus its standard altitude, degrees, from Meeus formula
// 13.6 with the local hour angle H = theta + longitude - alpha.
double altitude_above_standard_deg(const BodyPlaceAt& place_at, const Observer& observer,
                                   double utc_seconds);

struct AltitudeCrossing {
  double utc_seconds;
  bool rising;  // true when the body comes up through its standard altitude
};

// Every crossing in [start, end), in time order, to a tenth of a second. The altitude is
// sampled every `step_seconds`; between samples where it turns (a body grazing the horizon),
// its extreme is found by golden-section search so that a short dip or rise is not missed.
std::vector<AltitudeCrossing> altitude_crossings(const BodyPlaceAt& place_at,
                                                 const Observer& observer, double start_utc,
                                                 double end_utc, double step_seconds = 600.0);
