// The screen habits every velcon page shares: the colours, the title line and the failure
// report line.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/failure.h"
#include "velcon/entry_case.h"

// Light grey on blue with a blue border, the screen cleared.
void velcon_screen_setup(Console& console);
// Row 1: "TIDAL CONSTANT PROGRAM" at column 20 and the date in the next print zone
// (column 43), then a line end.
void show_velcon_title(Console& console, std::string_view today_text);

// Whether the handler prints the "ERROR #" line for a failure at a step that has a
// recovery of its own: not for codes 52 and 53 (a file that is not there), whose
// recovery message says it all.
bool failure_needs_report_line(const Failure& failure);
// "ERROR #", the code, " AT LINE " and the location, each in its own print zone from the
// cursor, then a line end; counted in `run`.
void print_failure_report(Console& console, VelconRun& run, const Failure& failure);
// The report line when the failure needs one (recoverable steps).
void report_recovered_failure(Console& console, VelconRun& run, const Failure& failure);
