/*
 * Finds the line along which a current varies most, then decides which end is flood. Sums of
 * squares and products of the east (`value`) and north parts about their means give the axis and
 * its minor share. The hint, or else the strongest reading projected by along_axis, picks the end.
 */
#include "analysis/principal_axis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

// fmod keeps the sign, so negative angles need a turn added: -30 becomes 330.
double normalised_degrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  return d;
}

}  // namespace

double along_axis(const Reading& reading, const PrincipalAxis& axis) {
  const double a = axis.flood_azimuth_degrees * radians_per_degree;
  return reading.value * std::sin(a) + reading.north * std::cos(a);
}

PrincipalAxis principal_axis(const std::vector<Reading>& readings,
                             std::optional<double> flood_hint_degrees) {
  double mean_e = 0, mean_n = 0;
  for (const Reading& r : readings) {
    mean_e += r.value;
    mean_n += r.north;
  }
  // At least 1, so that no readings give zero means instead of 0/0.
  const double count = static_cast<double>(std::max<std::size_t>(readings.size(), 1));
  mean_e /= count;
  mean_n /= count;
  double ee = 0, nn = 0, en = 0;
  for (const Reading& r : readings) {
    ee += (r.value - mean_e) * (r.value - mean_e);
    nn += (r.north - mean_n) * (r.north - mean_n);
    en += (r.value - mean_e) * (r.north - mean_n);
  }
  // The major axis' angle from east, counterclockwise (Emery and Thomson, Data Analysis
  // Methods in Physical Oceanography, 4.3): tan 2theta = 2 cov / (var_e - var_n).
  const double theta = 0.5 * std::atan2(2.0 * en, ee - nn);
  // The ellipse's variances are (trace ± root) / 2, left undivided by the count because it cancels
  // in the share: ee 9, nn 1, en 0 give root 8 and share 0.1.
  const double trace = ee + nn;
  const double root = std::sqrt((ee - nn) * (ee - nn) + 4.0 * en * en);
  PrincipalAxis axis;
  axis.minor_share = trace > 0 ? (trace - root) / (2.0 * trace) : 0.0;
  axis.flood_azimuth_degrees = normalised_degrees(90.0 - theta / radians_per_degree);
  axis.ebb_azimuth_degrees = normalised_degrees(axis.flood_azimuth_degrees + 180.0);
  bool swap = false;
  if (flood_hint_degrees) {
    // remainder takes the short way round: hint 10 against flood 350 differs by 20, so no swap.
    const double d =
        std::abs(std::remainder(*flood_hint_degrees - axis.flood_azimuth_degrees, 360.0));
    swap = d > 90.0;
  } else {
    // Projects the readings with their mean included, so a steady current can decide the end; a
    // tie keeps it.
    double most = 0, least = 0;
    for (const Reading& r : readings) {
      const double v = along_axis(r, axis);
      most = std::max(most, v);
      least = std::min(least, v);
    }
    swap = -least > most;
  }
  if (swap) std::swap(axis.flood_azimuth_degrees, axis.ebb_azimuth_degrees);
  return axis;
}
