// velimport's listings of the database: the stations whose name contains a text, and the
// stations nearest a position with their distances and bearings, on standard output.
#pragma once

#include <string>
#include <vector>

#include "tools/databases/harmonic_database.h"

// "#777" for record 777, as the listings show a record number and a user types it.
std::string record_label(int record_number);
// Both list `stations` (the database's, in record order).
// Lists the stations whose name contains `text` ignoring case (all for an empty text), with
// their kind, units and name, and what a subordinate station is derived from. Returns the
// exit status.
int list_stations(const std::vector<StationSummary>& stations, const std::string& text);
// Lists the `count` stations nearest the position (degrees, north and east positive) with
// their distance in km and nautical miles and the initial true bearing. Returns the exit
// status.
int list_nearest(const std::vector<StationSummary>& stations, double latitude, double longitude,
                 int count);
