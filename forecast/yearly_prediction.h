// A station's predictions by the published method (NOAA's tables and the peers that
// reproduce them): the node factor and the equilibrium argument of every constituent taken
// once per calendar year of UTC, f at the year's middle and V0+u at its first instant, and
// every constituent the station has.
//
// Each year's curve is its own harmonic sum, so the curve steps a little at 00:00 UTC of
// 1 January (a hundredth of a foot at most); the step makes no extreme of its own: a turn
// is searched on the curve of the year that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "forecast/monthly_prediction.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/station_data.h"
#include "stationfiles/station_facts.h"

// One constituent of the station: its catalogue index, amplitude (station units) and
// Greenwich phase lag G (radians).
struct YearlyConstituent {
  int catalogue_index = 0;
  double amplitude = 0;
  double phase = 0;
};

// One calendar year of UTC: the terms a cos(speed t + phase) of its harmonic sum, t in
// hours from its first instant.
struct YearTerms {
  double start_utc_seconds = 0;
  double end_utc_seconds = 0;
  std::vector<double> speed, amplitude_factor, phase;  // radians per hour, units, radians
};

struct YearlyPrediction {
  std::vector<YearlyConstituent> constituents;
  // Every constituent of the source, from the facts (or the database); false when the
  // station has only the 37 of its data file.
  bool whole_source_set = false;
  std::vector<std::string> undefined;  // names of the source the catalogue cannot define
  double z0 = 0;
  bool signed_root = false;  // a hydraulic current: the signed root of the sum
  bool current = false;
  std::map<int, YearTerms> years;  // predicted so far
};

// `all`: every constituent of the station's source (names as the source spells them,
// Greenwich phases); when empty, the 37 of `station`, whose epochs K' refer to local
// standard time `standard_offset_hours` (G = K' - speed x offset).
YearlyPrediction yearly_prediction(const StationData& station,
                                   const std::vector<FactConstituent>& all,
                                   double standard_offset_hours);

// Value (z0 included), rate and acceleration of the sum at an instant, on the curve of the
// UTC year that holds it.
PredictionSample yearly_sample(YearlyPrediction& prediction, double utc_seconds);
// The values (z0 included) of `count` instants from `from_utc`, `step_seconds` apart, as
// yearly_sample gives them to within 1e-9 of the station's units: each constituent's phasor
// is turned by its constant rotation from one instant to the next (one complex
// multiplication instead of a cosine and a sine) and computed afresh from the cosine every
// rotation_anchor_steps instants and at each new year, whose terms are looked up once.
inline constexpr std::size_t rotation_anchor_steps = 1024;
void yearly_values_at_step(YearlyPrediction& prediction, double from_utc, double step_seconds,
                           std::size_t count, double* values);

// The events of [from_utc, to_utc) in time order: every turn of the curve (highs and lows;
// floods, ebbs and their weakenings) and, at a current station, every slack.
std::vector<StationEvent> yearly_events(YearlyPrediction& prediction, std::int64_t from_utc,
                                        std::int64_t to_utc);
