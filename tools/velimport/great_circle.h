// Distances and bearings on a sphere of the Earth's mean radius, for finding the stations
// nearest a position.
#pragma once

// The mean radius of the Earth (IUGG), km.
inline constexpr double earth_mean_radius_km = 6371.0088;
inline constexpr double km_per_nautical_mile = 1.852;

// The great-circle distance in km between two positions (degrees, north and east
// positive), by the haversine formula.
double great_circle_km(double from_latitude_deg, double from_longitude_deg, double to_latitude_deg,
                       double to_longitude_deg);
// The initial true bearing (degrees in [0, 360)) of the great circle from the first position
// to the second; 0 when they coincide.
double initial_bearing_deg(double from_latitude_deg, double from_longitude_deg,
                           double to_latitude_deg, double to_longitude_deg);
