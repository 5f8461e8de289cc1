#include "harmonic/tide_evaluation.h"

#include <cmath>

#include "harmonic/constituent_terms.h"
#include "harmonic/sign.h"

PredictionSample evaluate_tide(const PredictionTerms& terms, double hours_from_start) {
  // Every constituent's argument from t afresh, with its cosine and sine, computed side by
  // side with the others'; then the sums in table order.
  const ConstituentTerms term = constituent_terms(terms, hours_from_start);
  double S = 0.0;
  PredictionSample sample;
  for (int k = 0; k < constituent_count; ++k) {
    if (terms.amplitude_factor[k] == 0.0) continue;  // an absent constituent adds nothing
    S = S + term.value_term[k];
    sample.tide_rate = sample.tide_rate - term.rate_term[k];
    sample.tide_acceleration = sample.tide_acceleration - term.acceleration_term[k];
  }
  // A hydraulic current goes with the signed square root of the sum; the rate and the
  // acceleration stay those of the sum, which share its turning points.
  if (terms.signed_root) {
    S = sign_of(S) * std::sqrt(std::fabs(S));
  }
  sample.tide_value = S + terms.z0;
  return sample;
}

bool predictions_stay_finite(const PredictionTerms& terms) {
  double value_bound = std::fabs(terms.z0);
  double rate_bound = 0.0;
  double acceleration_bound = 0.0;
  for (int k = 0; k < constituent_count; ++k) {
    const double a = std::fabs(terms.amplitude_factor[k]);
    const double speed = std::fabs(terms.speed[k]);
    value_bound += a;
    rate_bound += a * speed;
    acceleration_bound += a * speed * speed;
  }
  // A little room above each bound, so that the rounding of a sum near it (a few units in
  // the last place for 37 terms) cannot reach infinity.
  constexpr double rounding_room = 1 + 1e-9;
  return std::isfinite(value_bound * rounding_room) && std::isfinite(rate_bound * rounding_room) &&
         std::isfinite(acceleration_bound * rounding_room);
}
