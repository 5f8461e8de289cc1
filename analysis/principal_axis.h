// The principal axis of a current: the direction along which its readings vary most (the
// major axis of their covariance ellipse), with flood and ebb at its two ends.
#pragma once

#include <optional>
#include <vector>

#include "analysis/readings.h"

struct PrincipalAxis {
  double flood_azimuth_degrees = 0;  // toward which the flood sets, clockwise from north
  double ebb_azimuth_degrees = 0;    // the opposite end
  double minor_share = 0;            // the minor axis' share of the variance, 0..0.5
};

// The axis of the readings' east and north components. Which end floods: the end nearer to
// `flood_hint_degrees` when given; else the end toward which the strongest current along the
// axis sets (a station's flood is usually its stronger stream; give the hint where it is not).
PrincipalAxis principal_axis(const std::vector<Reading>& readings,
                             std::optional<double> flood_hint_degrees);

// The component of a reading along the flood direction (flood positive).
double along_axis(const Reading& reading, const PrincipalAxis& axis);
