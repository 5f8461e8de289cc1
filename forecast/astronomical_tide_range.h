// The lowest and highest astronomical tide of a tide station: the lowest and highest of its
// predicted highs and lows over the 19 years 1983 to 2001 (a full cycle of the moon's node),
// from the station's own constants, month by month as every long run is predicted.
#pragma once

#include <string>

#include "forecast/station_predictor.h"

inline constexpr int astronomical_first_year = 1983;
inline constexpr int astronomical_last_year = 2001;

struct AstronomicalTideRange {
  double lowest = 0;  // station units above the station's datum
  double highest = 0;
};
AstronomicalTideRange astronomical_tide_range(StationPredictor& predictor);
// "1983-2001": the years the range is taken over, as the programs name them.
std::string astronomical_span_text();
