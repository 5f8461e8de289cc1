// The report_extremes report of velmar.
#pragma once

#include "velmar/velmar_state.h"

// Asks its printer question, runs on the screen (and the printer on request) and returns.
void report_extremes(Velmar& velmar);
