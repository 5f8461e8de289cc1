/*
 * Scales a station's constants from feet or knots to metres or metres per second, and leaves the
 * numbers of other units as they are.
 */
#include "tools/databases/metric_units.h"

double metric_factor(std::string_view level_units) {
  if (level_units == "feet") return metres_per_foot;
  if (level_units == "knots" || level_units == "knots^2") return metres_per_second_per_knot;
  return 1.0;
}

double metric_amplitude_factor(std::string_view level_units) {
  const double factor = metric_factor(level_units);
  // For knots squared the factor is about 0.5144 x 0.5144 = 0.2646.
  return level_units == "knots^2" ? factor * factor : factor;
}

void convert_to_metric(StationConstants& station, std::string_view level_units) {
  const double amplitude_factor = metric_amplitude_factor(level_units);
  for (double& amplitude : station.amplitude) amplitude = amplitude * amplitude_factor;
  // Z0 takes the plain factor even where the amplitudes take its square.
  station.z0 = station.z0 * metric_factor(level_units);
  station.units_text = "METRIC";
}
