// The astronomical elements and constituent factors of a velmar case, with their screens:
// "COMPUTING ..." messages, the element display with its printed copy, and the factor
// report on the screen and the printer.
#pragma once

#include "velmar/velmar_state.h"

// Computes velmar.elements, velmar.factors and velmar.terms for the loaded station and the
// case settings; shows the displays when settings.show_factors is 1 (and may set
// settings.print_factors).
void compute_case_factors(Velmar& velmar);
