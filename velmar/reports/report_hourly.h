// The report of hourly heights (tide station) or currents (current station): the value at
// every whole hour of every day of the interval, four lines of six values per day.
#pragma once

#include "velmar/velmar_state.h"

// Asks its printer question, runs on the screen (and the printer on request) and returns
// after the closing key, or at once when the user quits with "Q".
void report_hourly(Velmar& velmar);
