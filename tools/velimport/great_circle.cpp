// Distances and bearings on a sphere (the haversine formula and the initial course of
// spherical trigonometry).
#include "tools/velimport/great_circle.h"

#include <algorithm>
#include <cmath>

#include "harmonic/angles.h"

// One degree along a meridian, from 0,0 to 1,0: a is the squared sine of half a degree, and the
// result is 6371.0088 times 0.0174533, about 111.2 km. Longitudes need no wrapping, since the
// squared sine gives 179 and -179 the same distance as 2 degrees apart.
double great_circle_km(double from_latitude_deg, double from_longitude_deg, double to_latitude_deg,
                       double to_longitude_deg) {
  const double phi1 = from_latitude_deg * deg_to_rad;
  const double phi2 = to_latitude_deg * deg_to_rad;
  const double dphi = phi2 - phi1;
  const double dlambda = (to_longitude_deg - from_longitude_deg) * deg_to_rad;
  const double a = std::sin(dphi / 2) * std::sin(dphi / 2) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(dlambda / 2) * std::sin(dlambda / 2);
  // Rounding can take the root just above 1 for opposite points, where asin would give NaN.
  return 2 * earth_mean_radius_km * std::asin(std::min(1.0, std::sqrt(a)));
}

double initial_bearing_deg(double from_latitude_deg, double from_longitude_deg,
                           double to_latitude_deg, double to_longitude_deg) {
  const double phi1 = from_latitude_deg * deg_to_rad;
  const double phi2 = to_latitude_deg * deg_to_rad;
  const double dlambda = (to_longitude_deg - from_longitude_deg) * deg_to_rad;
  // y is the eastward and x the northward part of the course, so atan2(y, x) counts clockwise from
  // north. Due west comes out as -90 and is returned as 270.
  const double y = std::sin(dlambda) * std::cos(phi2);
  const double x =
      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dlambda);
  if (x == 0 && y == 0) return 0;
  const double bearing = std::atan2(y, x) / deg_to_rad;
  return bearing < 0 ? bearing + 360 : bearing;
}
