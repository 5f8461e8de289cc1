// The terms of the harmonic sum of the 37 constituents at one time, all computed together.
#pragma once

#include <array>

#include "harmonic/constituent_factors.h"

// For every constituent k (those with a zero amplitude factor too: computed side by side,
// they cost nothing extra), with a = amplitude_factor[k] and theta = reduce_radians(speed[k]
// * t + phase[k]) at t = hours_from_start:
//   value_term        a cos theta
//   rate_term         sin theta * speed[k] * a
//   acceleration_term speed[k] * speed[k] * value_term
// each product rounded in that order. theta is formed by exactly the operations of
// reduce_radians, so it is the same double (without a rounding instruction the floor of -0
// is +0, which changes no term); its cosine and sine are within one unit in the last place
// of the exact values.
struct ConstituentTerms {
  std::array<double, constituent_count> value_term;
  std::array<double, constituent_count> rate_term;
  std::array<double, constituent_count> acceleration_term;
};
ConstituentTerms constituent_terms(const PredictionTerms& terms, double hours_from_start);
// Whether constituent_terms runs a wider loop than the portable one on this processor (AVX2
// on x86-64).
bool constituent_terms_wider_loop();
// The same by the loop that processors without AVX2 run (chosen at start-up on x86-64), for
// the tests that compare the two: they must give the same doubles.
ConstituentTerms constituent_terms_portable(const PredictionTerms& terms, double hours_from_start);

// The cosine and sine of one angle in [0, 2pi) (slightly outside too), as the terms above
// take them.
struct CosSin {
  double cos_value;
  double sin_value;
};
CosSin reduced_cos_sin(double theta_radians);
