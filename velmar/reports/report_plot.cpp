#include "velmar/reports/report_plot.h"

// Placeholder until the report lands.
void report_plot(Velmar&) {}
