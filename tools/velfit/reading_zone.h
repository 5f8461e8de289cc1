// The zones by name that readings' times may be in, from the system's zone data: a wall
// time on an IANA zone's clock and the instants at which that clock shows it.
#pragma once

#include <optional>
#include <string>

#include "analysis/readings_csv.h"

// The zone `name` ("America/New_York") as the readings' reader asks it; nothing when the
// system's zone data hold no such zone.
std::optional<ZoneClock> reading_zone(const std::string& name);
