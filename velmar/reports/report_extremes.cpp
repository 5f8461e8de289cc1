#include "velmar/reports/report_extremes.h"

// Placeholder until the report lands.
void report_extremes(Velmar&) {}
