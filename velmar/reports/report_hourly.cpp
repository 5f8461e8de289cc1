#include "velmar/reports/report_hourly.h"

// Placeholder until the report lands.
void report_hourly(Velmar&) {}
