#include "forecast/astronomical_tide_range.h"

#include <algorithm>
#include <limits>

#include "forecast/output_clock.h"

AstronomicalTideRange astronomical_tide_range(StationPredictor& predictor) {
  // The years of the station's local standard time, as its months are.
  const std::int64_t offset = predictor.harmonic.standard_offset_seconds;
  const std::int64_t from = *days_since_1970(astronomical_first_year, 1, 1) * 86400 - offset;
  const std::int64_t to = *days_since_1970(astronomical_last_year + 1, 1, 1) * 86400 - offset;
  AstronomicalTideRange range{std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
  // A year at a time, so that a subordinate station's moved extremes stay few.
  for (std::int64_t start = from; start < to; start += 366 * 86400) {
    const std::int64_t end = std::min(to, start + 366 * 86400);
    prepare_span(predictor, start, end);
    for (const StationEvent& e : predicted_events(predictor, start, end)) {
      range.lowest = std::min(range.lowest, e.value);
      range.highest = std::max(range.highest, e.value);
    }
  }
  return range;
}

std::string astronomical_span_text() {
  return std::to_string(astronomical_first_year) + "-" + std::to_string(astronomical_last_year);
}
