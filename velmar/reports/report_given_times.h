// The report of heights (tide station) or currents (current station) at typed dates and
// times, each with its rate and acceleration, until the user types Q.
#pragma once

#include <string_view>

#include "velmar/velmar_state.h"

// The time of day of a typed "YYYY/MM/DD/HH:MM.MM": the hour read from characters 12 and
// 13, the minutes (decimals allowed) from character 15 on, neither rounded; hours.
double given_hours_of(std::string_view given_text);

// Asks its printer question, then answers typed dates and times on the screen (and the
// printer on request) until an answer begins with "Q" or "q".
void report_given_times(Velmar& velmar);
