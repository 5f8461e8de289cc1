/*
 * Finds a station's position from its stored facts or else from its title's location text, keeping
 * a station without a position apart from one whose template is unfilled.
 */
#include "forecast/station_position.h"

#include "common/usage_error.h"
#include "sky/location_text.h"

std::optional<Observer> station_position(const FoundStation& station) {
  // Both coordinates are needed: with one alone, the text decides.
  if (station.facts.latitude_deg && station.facts.longitude_deg)
    return Observer{*station.facts.latitude_deg, *station.facts.longitude_deg};
  const LocationReading reading = read_location_text(station.station.station_title);
  switch (reading.outcome) {
    case LocationText::position:
      return reading.observer;
    case LocationText::template_unfilled:
      throw UsageError(
          "the station's position is still the template __\u00b0__._'N "
          "___\u00b0__._'W in its record: the sun and the moon need its latitude "
          "and longitude (type them in the record with velcon)");
    case LocationText::missing:
      break;
  }
  return std::nullopt;
}
