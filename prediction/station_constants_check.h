// The check made before a station's numbers are written: every one must be a finite
// number, so that no data file ever holds a field that no reader can take back.
#pragma once

#include "stationfiles/station_file.h"

// Failure 6 (overflow) at `location` when an azimuth, Z0, the kind, an amplitude or a
// minus-epoch is infinite or not a number (a result beyond the range of a double).
void require_writable_constants(const StationConstants& station, int location);
