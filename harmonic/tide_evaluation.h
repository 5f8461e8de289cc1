// The predicted height or current, with its rate and acceleration, at any time of a case.
#pragma once

#include "harmonic/constituent_factors.h"

struct PredictionSample {
  double tide_value = 0;         // station units, z0 included
  double tide_rate = 0;          // station units per hour (of the sum under the root for kind 2)
  double tide_acceleration = 0;  // station units per hour squared
};

// hours_from_start: hours since 00:00 of the starting date, any real value.
PredictionSample evaluate_tide(const PredictionTerms& terms, double hours_from_start);

// Whether every value, rate and acceleration evaluate_tide can give for these terms is a
// finite number: their bounds |z0| + sum |f H|, sum |f H| speed and sum |f H| speed^2 are.
// Amplitudes near the largest double (typed or stored as 1E308) fail it.
bool predictions_stay_finite(const PredictionTerms& terms);
