// Speeds, equilibrium arguments V0+u and node factors f of the 37 constituents for a case,
// and the prediction terms that combine them with a station's harmonic constants.
#pragma once

#include <array>

#include "harmonic/astro_elements.h"
#include "harmonic/constituent_table.h"

struct ConstituentFactors {
  std::array<double, constituent_count> speed{};                 // radians per hour
  std::array<double, constituent_count> equilibrium_argument{};  // V0+u, radians in [0, 2pi)
  std::array<double, constituent_count> node_factor{};           // f, middle of the interval
};

struct PredictionTerms {
  std::array<double, constituent_count> speed{};             // radians per hour (copied)
  std::array<double, constituent_count> amplitude_factor{};  // f * H, station units
  std::array<double, constituent_count> phase{};             // V0+u - K', radians, not reduced
  double amplitude_bound = 0;  // sum of amplitude_factor; its square root for a signed root
  double z0 = 0;               // station units
  // The harmonic sum is the square of the value (a hydraulic current): the value is its
  // signed square root.
  bool signed_root = false;
};

ConstituentFactors compute_constituent_factors(const AstroElements& elements);
// amplitude in station units, epoch_degrees the station's K' (velmar's epoch).
PredictionTerms compute_prediction_terms(const ConstituentFactors& factors,
                                         const std::array<double, constituent_count>& amplitude,
                                         const std::array<double, constituent_count>& epoch_degrees,
                                         double z0, bool signed_root);
