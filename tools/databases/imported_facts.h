// The facts velimport stores with an imported station: its zone, position, datum, the
// database and record it came from with their terms, and a subordinate station's
// published differences from its reference station.
#pragma once

#include "stationfiles/station_facts.h"
#include "tools/databases/database_station.h"
#include "tools/databases/harmonic_database.h"

// A reference station whose epochs were moved to local standard time `local_zone_hours`,
// with every constituent of the source (amplitudes in metres when `metric`).
StationFacts reference_station_facts(const DatabaseStation& station, double local_zone_hours,
                                     bool metric = false);
// Every constituent the database gives the station, at its full precision: amplitudes in
// the stored units (metres when `metric`), phases referred to Greenwich.
std::vector<FactConstituent> fact_constituents(const DatabaseStation& station, bool metric);
// A subordinate station of `reference`, stored with its own standard time
// `local_zone_hours`; height differences in metres when `metric`.
StationFacts subordinate_station_facts(const DatabaseSubordinate& sub,
                                       const DatabaseStation& reference, double local_zone_hours,
                                       bool metric);
