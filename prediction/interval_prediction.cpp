/*
 * Turns a station's constants and an interval's day numbers into prediction terms, then samples
 * the tide from those terms alone, so one set of terms serves any number of series.
 */
#include "prediction/interval_prediction.h"

#include "common/failure.h"
#include "common/locations.h"

PredictionTerms station_prediction_terms(const StationData& station,
                                         const ConstituentFactors& factors) {
  // Only a stored kind of exactly 2 counts as hydraulic; 1 or 2.5 gives a plain current.
  return compute_prediction_terms(factors, station.amplitude, station.epoch, station.z0,
                                  is_hydraulic(kind_of(station)));
}

void require_finite_predictions(const PredictionTerms& terms) {
  if (!predictions_stay_finite(terms))
    fail(failure_code::overflow, location::prediction_range,
         "the station's amplitudes give values beyond the range of a number");
}

IntervalPrediction predict_interval(const StationData& station, double start_day_number,
                                    double middle_day_number) {
  IntervalPrediction prediction;
  prediction.elements = compute_elements(start_day_number, middle_day_number);
  prediction.factors = compute_constituent_factors(prediction.elements);
  prediction.terms = station_prediction_terms(station, prediction.factors);
  // station_prediction_terms makes no range check itself, so it comes here, before the terms reach
  // the caller.
  require_finite_predictions(prediction.terms);
  return prediction;
}

std::vector<TimedSample> prediction_series(const PredictionTerms& terms, double first_hours,
                                           double step_hours, int sample_count) {
  std::vector<TimedSample> series;
  // Must precede the reserve: a negative count cast to size_t would become enormous.
  if (sample_count <= 0) return series;
  series.reserve(static_cast<std::size_t>(sample_count));
  for (int n = 0; n < sample_count; ++n) {
    // Multiplying keeps rounding from building up: from 0 by 0.1, n = 10 gives exactly 1, while
    // ten additions give 0.9999999999999999.
    const double hours = first_hours + n * step_hours;
    series.push_back({hours, evaluate_tide(terms, hours)});
  }
  return series;
}
