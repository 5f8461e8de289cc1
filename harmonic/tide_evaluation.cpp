// The predicted height or current, with its rate and acceleration, by a direct harmonic sum.
#include "harmonic/tide_evaluation.h"

#include <cmath>

#include "harmonic/angles.h"

PredictionSample evaluate_tide(const PredictionTerms& terms, double hours_from_start) {
  const double t = hours_from_start;
  double S = 0.0;
  PredictionSample sample;
  for (int k = 0; k < constituent_count; ++k) {
    const double a = terms.amplitude_factor[k];
    if (a == 0.0) continue;  // the only economy: absent constituents cost nothing
    const double speed = terms.speed[k];
    const double theta = reduce_radians(speed * t + terms.phase[k]);
    const double c = a * std::cos(theta);
    S = S + c;
    sample.tide_rate = sample.tide_rate - std::sin(theta) * speed * a;
    sample.tide_acceleration = sample.tide_acceleration - speed * speed * c;
  }
  // A hydraulic current goes with the signed square root of the sum; the rate and the
  // acceleration stay those of the sum, which share its turning points.
  if (terms.station_kind == 2.0) {
    const double sign = (S > 0.0) - (S < 0.0);
    S = sign * std::sqrt(std::fabs(S));
  }
  sample.tide_value = S + terms.z0;
  return sample;
}
