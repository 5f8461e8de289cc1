// One velfit run: the record read, analysed, reported, and, as asked, stored as a station
// and drawn.
#pragma once

#include <string>

#include "tools/velfit/velfit_options.h"

struct VelfitOutcome {
  std::string report;                // text or JSON
  std::vector<std::string> notices;  // for standard error (what was stored, drawn, left out)
};

// Throws ReadingsError or AnalysisError for a record no fit can be made from, FileError for a
// file that cannot be read or written, std::runtime_error for a store refused, Failure for a
// station that cannot be stored.
VelfitOutcome run_velfit(const VelfitOptions& options);
