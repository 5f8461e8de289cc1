// Distances and bearings for the nearest stations, against hand computation: arcs of the
// equator and meridians (2 pi R / 360 a degree, R = 6371.0088 km), and a long arc whose
// distance comes from the spherical law of cosines and whose bearing from the tangent
// vectors of the sphere (two other methods).
#include "tools/velimport/great_circle.h"

#include <gtest/gtest.h>

namespace {

TEST(GreatCircle, DistancesAndInitialBearings) {
  const struct {
    double lat1, lon1, lat2, lon2, km, bearing;
  } cases[] = {
      {0, 0, 0, 1, 111.1950802335329, 90},                          // a degree of the equator, east
      {0, 1, 0, 0, 111.1950802335329, 270},                         // and back, west
      {0, 0, 1, 0, 111.1950802335329, 0},                           // a degree of a meridian, north
      {0, 0, -1, 0, 111.1950802335329, 180},                        // south
      {0, 0, 90, 0, 10007.557221017962, 0},                         // to the pole
      {0, 0, 45, 90, 10007.557221017962, 45},                       // a quarter circle north-east
      {0, 179.5, 0, -179.5, 111.1950802335329, 90},                 // across the date line
      {51.5, 0, 40.7, -74, 5579.382066223634, 288.39795050163787},  // London to New York
      {47.6, -122.3, 47.6, -122.3, 0, 0},                           // the same place
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(great_circle_km(c.lat1, c.lon1, c.lat2, c.lon2), c.km, 1e-6)
        << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2;
    EXPECT_NEAR(initial_bearing_deg(c.lat1, c.lon1, c.lat2, c.lon2), c.bearing, 1e-9)
        << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2;
  }
  // Antipodes: half the circumference.
  EXPECT_NEAR(great_circle_km(0, 0, 0, 180), 20015.114442035923, 1e-6);
}

}  // namespace
