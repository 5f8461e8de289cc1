// The station an analysis makes: the 37 constituents of the station file (local standard
// time epochs), every fitted constituent in the facts, and its zone, position, datum and
// source; stored with its list record by the store transaction.
#pragma once

#include <string>
#include <vector>

#include "analysis/tidal_analysis.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_file.h"
#include "tools/velfit/velfit_options.h"

// Every fitted constituent goes into the facts' CONSTITUENTS line (fact_key::constituents:
// name, amplitude, Greenwich phase), largest first, so that veltide predicts from the whole
// fit; the inferred ones are named again on one line of their own, "NAME:REFERENCE" words
// separated by blanks (K2:S2 P1:K1), which no predictor needs and a reader may want.
inline constexpr const char* inferred_constituents_key = "INFERRED_CONSTITUENTS";

struct AnalysisStation {
  StationConstants constants;
  StationFacts facts;
  std::vector<std::string> extra_fact_lines;  // the inferred ones, after the facts' own lines
  std::string file_name;                      // with its extension
  std::vector<std::string> left_out;          // fitted constituents the 37 have no place for
};

// `record_name` the file the readings came from, as the source names it.
AnalysisStation analysis_station(const AnalysisResult& result, const VelfitOptions& options,
                                 const std::string& record_name);

// The whole data file.
std::string analysis_station_bytes(const AnalysisStation& station);

// Stores it in the current directory: refused (std::runtime_error, nothing changed) when a
// data file of that name exists and --replace was not given; the record is listed unless
// the list holds it already. Throws Failure when a file cannot be written.
void store_analysis_station(const AnalysisStation& station, bool replace);
