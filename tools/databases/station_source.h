// Finding the station a command line names: a data file of the current directory (with or
// without its extension), a part of a listed station's name, or a station of the harmonic
// constants database read directly and converted exactly as velimport converts it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forecast/forecast_station.h"

// A name that names no station, or several: the message and the candidates (at most
// shown_station_candidates, each one line).
struct StationNameError : std::runtime_error {
  std::vector<std::string> candidates;
  StationNameError(const std::string& message, std::vector<std::string> candidate_lines)
      : std::runtime_error(message), candidates(std::move(candidate_lines)) {}
};
inline constexpr int shown_station_candidates = 20;

// `database_path`: the database to read (nothing: the installed one, when there is one).
// Throws StationNameError for an unknown or ambiguous name, std::runtime_error for a
// station that cannot be read.
FoundStation find_named_station(const std::string& wanted,
                                const std::optional<std::string>& database_path);
