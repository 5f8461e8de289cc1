// velfit's command line: the record and how to read it, how to fit it, and what to make of
// the fit (the report, a stored station, a graph).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"

// A command line that cannot be taken; the message is for the user.
struct VelfitUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct VelfitOptions {
  std::string file;  // the record of readings
  ReadingsOptions reading;
  AnalysisOptions analysis;
  bool json = false;
  std::optional<std::string> output;  // the report's file instead of standard output
  // The station to store in the current directory: its data file name (1 to 8 letters,
  // digits, _ or -, no extension) and what the facts hold.
  std::optional<std::string> store;
  bool replace = false;  // replace a data file of that name
  std::string name;
  std::optional<double> latitude_deg, longitude_deg;
  std::string time_zone;                        // IANA name, for the facts
  std::optional<double> standard_offset_hours;  // of the epochs stored; else UTC
  std::string datum;
  std::optional<std::string> graph;  // an .svg or .png file
  bool help = false;
  bool version = false;
};

VelfitOptions parse_velfit_options(const std::vector<std::string>& arguments);

extern const char* const velfit_help_text;
