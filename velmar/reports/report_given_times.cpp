#include "velmar/reports/report_given_times.h"

// Placeholder until the report lands.
void report_given_times(Velmar&) {}
