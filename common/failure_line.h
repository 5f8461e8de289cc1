// The failure report line of both programs: "ERROR #", the code, " AT LINE " and the
// location, each item in its own print zone.
#pragma once

#include "common/console.h"
#include "common/failure.h"

// Prints the line from the cursor (items at columns 1, 15, 29, 43 when it starts at
// column 1), the numbers in free format, then a line end.
void print_failure_line(Console& console, const Failure& failure);
