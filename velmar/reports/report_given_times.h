// The report_given_times report of velmar.
#pragma once

#include "velmar/velmar_state.h"

// Asks its printer question, runs on the screen (and the printer on request) and returns.
void report_given_times(Velmar& velmar);
