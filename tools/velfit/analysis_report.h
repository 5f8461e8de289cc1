// velfit's report of an analysis, as text for a person and as JSON for a program: the
// record (span, sampling, gaps, rows refused), the fit, and the constituents in order of
// amplitude with their intervals and signal-to-noise ratios.
#pragma once

#include <string>

#include "analysis/readings.h"
#include "analysis/tidal_analysis.h"

struct ReportInput {
  std::string record_name;  // the file, as given
  const ReadingRecord* record = nullptr;
  const AnalysisResult* result = nullptr;
  const AnalysisOptions* options = nullptr;
  std::string stored;  // the data file stored, if any
};

std::string analysis_text_report(const ReportInput& input);
std::string analysis_json_report(const ReportInput& input);

// An instant as "2019-08-15 00:00 UTC" (to the minute; seconds when not whole minutes).
std::string utc_text(double utc_seconds);
