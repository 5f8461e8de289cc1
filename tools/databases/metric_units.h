// Storing a database station in metric units: the factors from feet and knots and the
// conversion of a station's constants.
#pragma once

#include <string_view>

#include "stationfiles/station_file.h"

// Metric storage: heights in metres (a foot is 0.3048 m), currents in metres per second (a
// knot is 1852/3600 m/s). The factor for a height or speed in `level_units`, and the
// factor for the amplitudes (a hydraulic current's, in knots squared, by its square).
inline constexpr double metres_per_foot = 0.3048;
inline constexpr double metres_per_second_per_knot = 1852.0 / 3600.0;
double metric_factor(std::string_view level_units);
double metric_amplitude_factor(std::string_view level_units);
// A converted station's constants in metres: amplitudes by metric_amplitude_factor, Z0 (a
// height, or a hydraulic station's permanent current in knots) by metric_factor, and the
// units word METRIC. A station already in metres is left as it is.
void convert_to_metric(StationConstants& station, std::string_view level_units);
