// The astronomical elements and constituent factors of a velmar case, computed after the
// "COMPUTING ..." messages, with the element display and the factor table on request.
#pragma once

#include "velmar/velmar_state.h"

// Computes velmar.elements, velmar.factors and velmar.terms for the loaded station and the
// case settings; shows the displays when settings.show_factors is 1 (and may set
// settings.print_factors).
void compute_case_factors(Velmar& velmar);
