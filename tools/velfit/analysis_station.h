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

// The facts key of the whole fitted set, one line: "NAME AMPLITUDE PHASE" triples separated
// by ";", amplitude in the station's units and phase the Greenwich phase lag G in degrees
// (UTC), each to 7 significant digits, largest amplitude first, an inferred constituent
// marked by "*" after its name. The 37 of lines 3 to 39 come from the same fit.
inline constexpr const char* fitted_constituents_key = "FITTED_CONSTITUENTS";

struct AnalysisStation {
  StationConstants constants;
  StationFacts facts;
  std::vector<std::string> extra_fact_lines;  // the fitted set, after the facts' own lines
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
