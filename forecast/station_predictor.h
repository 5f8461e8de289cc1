// What a station predicts, whatever it is: a harmonic station by calendar months of its
// local standard time, or a subordinate station with published differences as the
// published subordinate predictions are made, from its reference station's extremes moved
// by the time differences and scaled by the ratios (or shifted by the height differences),
// its values following the reference's curve mapped between the moved extremes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "forecast/forecast_station.h"
#include "forecast/monthly_prediction.h"
#include "forecast/yearly_prediction.h"
#include "stationfiles/station_facts.h"

// A reference extreme and where the subordinate station has it.
struct MovedExtreme {
  StationEvent reference;
  StationEvent moved;
};

// How a station's harmonic curve is predicted: by UTC years with every constituent (the
// published method), or month by month with the 37 as the dialogue predicts a case.
enum class PredictionMethod { yearly, monthly };

struct StationPredictor {
  PredictionMethod method = PredictionMethod::monthly;
  MonthlyPrediction harmonic;  // the station itself, or its reference station
  YearlyPrediction yearly;     // the same station by the yearly method
  std::optional<PublishedDifferences> differences;
  bool current = false;
  // The moved extremes (in moved time order) and the span of the reference they cover.
  std::vector<MovedExtreme> moved;
  std::int64_t moved_from = 0, moved_to = 0;
};

StationPredictor station_predictor(const FoundStation& found, double standard_offset_hours,
                                   PredictionMethod method = PredictionMethod::monthly);

// The value (z0 included), rate and acceleration of the harmonic curve (the station's own,
// or its reference station's) at an instant, by the predictor's method.
PredictionSample harmonic_sample(StationPredictor& predictor, double utc_seconds);
// The events of the harmonic curve in [from_utc, to_utc), by the predictor's method.
std::vector<StationEvent> harmonic_events(StationPredictor& predictor, std::int64_t from_utc,
                                          std::int64_t to_utc);

// The reference's extremes moved and scaled, covering [from_utc, to_utc) with room to
// spare; called before values or events of that span are asked for (a subordinate's
// values between its extremes need them).
void prepare_span(StationPredictor& predictor, std::int64_t from_utc, std::int64_t to_utc);

// The value and rate (per hour) at an instant, station units.
struct ValueAndRate {
  double value = 0;
  double rate = 0;
};
ValueAndRate predicted_at(StationPredictor& predictor, std::int64_t utc_seconds);
// The values of `count` instants from `from_utc`, `step_seconds` apart, as predicted_at
// gives them (by the yearly method to within 1e-9 of the station's units: rotated, see
// yearly_values_at_step).
void predicted_values_at_step(StationPredictor& predictor, std::int64_t from_utc,
                              std::int64_t step_seconds, std::size_t count, double* values);

// The events of [from_utc, to_utc) in time order.
std::vector<StationEvent> predicted_events(StationPredictor& predictor, std::int64_t from_utc,
                                           std::int64_t to_utc);
