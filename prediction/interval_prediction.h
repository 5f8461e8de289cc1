// The prediction of an interval at a station: the astronomical elements of its start and
// middle, the constituent factors, the station's prediction terms, and from them the value,
// rate and acceleration at any hour, one by one or as a series at a fixed step.
#pragma once

#include <vector>

#include "harmonic/astro_elements.h"
#include "harmonic/constituent_factors.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/station_data.h"

// Everything an interval's predictions are computed from. Times within it are hours from
// 00:00 of its start day (local standard time of the station).
struct IntervalPrediction {
  AstroElements elements;      // s, h, p, p1 at the start; N, w, i at the middle
  ConstituentFactors factors;  // speeds and V0+u at the start, node factors at the middle
  PredictionTerms terms;       // the factors with the station's amplitudes and epochs
};

// The middle of an interval from 00:00 of its start day to 00:00 of the day after its last
// day (Julian day numbers), where the node factors are taken.
inline double middle_day_number_of(double start_day_number, double end_day_number) {
  return (start_day_number + end_day_number) * 0.5;
}

// The prediction terms of `station` for an interval's factors (its kind number decides the
// hydraulic root).
PredictionTerms station_prediction_terms(const StationData& station,
                                         const ConstituentFactors& factors);

// Failure 6 (overflow) at location::prediction_range when the terms could give a value,
// rate or acceleration beyond the range of a number (amplitudes near 1E308).
void require_finite_predictions(const PredictionTerms& terms);

// The whole computation: elements at the start and middle day numbers, factors, terms,
// checked as require_finite_predictions checks them.
IntervalPrediction predict_interval(const StationData& station, double start_day_number,
                                    double middle_day_number);

// Value (station units, Z0 included), rate (per hour) and acceleration (per hour squared)
// at `hours_from_start`, any real number of hours.
inline PredictionSample prediction_at(const PredictionTerms& terms, double hours_from_start) {
  return evaluate_tide(terms, hours_from_start);
}

// `sample_count` samples at first_hours, first_hours + step_hours, ... (each time computed
// as first_hours + n * step_hours); none for a count of 0 or less.
struct TimedSample {
  double hours_from_start = 0;
  PredictionSample sample;
};
std::vector<TimedSample> prediction_series(const PredictionTerms& terms, double first_hours,
                                           double step_hours, int sample_count);
