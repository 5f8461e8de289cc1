// Where a station is, for its sun and moon: the exact position of its stored facts, else the
// position typed into its record's location text.
#pragma once

#include <optional>

#include "forecast/forecast_station.h"
#include "sky/altitude_crossings.h"

// The position; nothing when the station has none. Throws UsageError when the record's
// location text is still the template (" __°__._'N ___°__._'W").
std::optional<Observer> station_position(const FoundStation& station);
