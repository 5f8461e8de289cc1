// The element display of a velmar case: the astronomical elements in degrees on the
// screen, and on request the screen's copy on the printer.
#pragma once

#include "velmar/velmar_state.h"

// Shows velmar.elements under the title line, asks "PRINT UPDATED ELEMENTS (Y/N) ?  " at
// row 25 and, for an answer beginning with "Y" or "y", prints rows 1 to 24 as they stand.
void show_element_display(Velmar& velmar);
