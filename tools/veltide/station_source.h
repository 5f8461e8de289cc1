// Finding the station a command line names: a data file of the current directory (with or
// without its extension), a part of a listed station's name, or a station of the harmonic
// constants database read directly and converted exactly as velimport converts it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "prediction/station_data.h"
#include "stationfiles/station_facts.h"

// A name that names no station, or several: the message and the candidates (at most
// shown_station_candidates, each one line).
struct StationNameError : std::runtime_error {
  std::vector<std::string> candidates;
  StationNameError(const std::string& message, std::vector<std::string> candidate_lines)
      : std::runtime_error(message), candidates(std::move(candidate_lines)) {}
};
inline constexpr int shown_station_candidates = 20;

// A reference station whose extremes a subordinate station's are moved from.
struct ReferenceStation {
  StationData station;
  double standard_offset_hours = 0;
  std::string name;
};

struct FoundStation {
  StationData station;    // the constants as the data file holds them (or would)
  StationFacts facts;     // none for a file without them
  std::string name;       // the full name when known, else the record's
  std::string origin;     // "SEATTLE.TID", "harmonics-dwf-20191229-free.tcd #787"
  std::string source_id;  // for identifiers: the source's record, else the data file name
  // The hours east of the local standard time the constants refer to; nothing when the
  // file does not say (then it is taken as UTC+0 unless a zone is known).
  std::optional<double> standard_offset_hours;
  // A subordinate station with published differences and its reference station found.
  std::optional<ReferenceStation> reference;
  std::vector<std::string> notes;  // what the user should know about it
};

// `database_path`: the database to read (nothing: the installed one, when there is one).
// Throws StationNameError for an unknown or ambiguous name, std::runtime_error for a
// station that cannot be read.
FoundStation find_named_station(const std::string& wanted,
                                const std::optional<std::string>& database_path);
