// A subordinate station's extreme from its reference station's: the time moved by the
// published time difference, the height (or speed) scaled by the published ratio and shifted
// by the published height difference, as published subordinate predictions are made.
#pragma once

#include "forecast/monthly_prediction.h"
#include "stationfiles/station_facts.h"

// The moved value: reference_value x ratio + difference (a ratio of 1 and a difference of 0
// leave it as it is), station units.
double moved_extreme_value(double reference_value, double ratio, double difference);

// The moved extreme of a reference extreme: a high water (a flood's strongest) moves by the
// high water differences; at a current station the weakenings go with the flow they weaken.
StationEvent moved_event(const StationEvent& reference, const PublishedDifferences& d,
                         bool current);
