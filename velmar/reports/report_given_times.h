// The report of heights (tide station) or currents (current station) at typed dates and
// times, each with its rate and acceleration, until the user types Q.
#pragma once

#include "velmar/date_answer.h"  // given_hours_of
#include "velmar/velmar_state.h"

// Asks its printer question, then answers typed dates and times on the screen (and the
// printer on request) until an answer begins with "Q" or "q".
void report_given_times(Velmar& velmar);
