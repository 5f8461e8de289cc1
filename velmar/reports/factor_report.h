// The constituent factor table of a velmar case: speed, equilibrium argument, node factor
// and the prediction terms of the 37 constituents, on the screen and on request the printer.
#pragma once

#include "velmar/velmar_state.h"

// Asks "PRINT CONSTITUENT FACTORS (Y/N) ? " at row 10, column 20 (print_factors becomes 1
// only for the whole answer "Y" or "y"), shows the table (printing it too on request) and
// waits for a key. The printed page stays open: the driver ends it with a form feed.
void show_factor_report(Velmar& velmar);
