// The report of highs and lows (tide station) or floods and ebbs (current station): the
// time and value of every extreme of the predicted curve, date by date over the interval.
#pragma once

#include "velmar/velmar_state.h"

// Asks its printer question, runs on the screen (and the printer on request) and returns
// after the closing key, or at once when the user quits with "Q".
void report_extremes(Velmar& velmar);
