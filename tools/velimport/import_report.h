// velimport's report of each import on standard output: the station, its kind and units, its
// mean level or permanent current, the local time of its epochs, where it was stored, and
// for a subordinate station its differences and its agreement with the reference station.
#pragma once

#include <string>

#include "tools/databases/database_station.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

// The lines that say which local standard time (of `time_zone`) the epochs now refer to and
// where the station was stored.
void report_zone_and_store(const std::string& time_zone, const ImportOutcome& outcome);
// The report of a reference station's import (`metric` when stored in metres).
void report_import(const DatabaseStation& station, const ImportOutcome& outcome, bool metric);
// The report of a subordinate station's import; `reference_units` are its reference
// station's level units in the database.
void report_subordinate(const DatabaseSubordinate& sub, const SubordinateOutcome& outcome,
                        const std::string& reference_units, bool metric);
