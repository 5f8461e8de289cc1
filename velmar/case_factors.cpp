#include "velmar/case_factors.h"

// Placeholder until the engine screens land.
void compute_case_factors(Velmar&) {}
