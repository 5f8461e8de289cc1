// The plot of heights (tide station) or currents (current station) against time: time runs
// down the page, two samples per line drawn as half blocks on a framed value axis.
#pragma once

#include "velmar/velmar_state.h"

// Asks its printer and step questions, draws on the screen (and the printer on request)
// and returns after the closing key, or at once when the user quits with "Q".
void report_plot(Velmar& velmar);
