// Finding a station of a database by what the user typed: a record number, an exact name,
// or a part of one name; and the suffixes that keep the records of stations that would
// read the same apart.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/databases/harmonic_database.h"

// A refusal with the message for the user; nothing has been changed when it is thrown.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The station meant by `wanted`: "#record", a name equal to it ignoring case (a reference
// station's before a subordinate's), the one reference station whose name contains it
// ignoring case, or else the one station of either kind whose name does. Throws ImportError
// naming the candidates when several match (up to `shown_candidates` of them; the reference
// stations only when any match) or saying that none does.
inline constexpr int shown_candidates = 12;
StationSummary find_station(const std::vector<StationSummary>& stations, const std::string& wanted,
                            int shown = shown_candidates);

// The record_name_suffix of every station that shares its record's name and position with
// another station of `stations` (by record number): all but the first (reference stations
// before subordinate ones, then in record order) get " #record".
std::map<int, std::string> record_name_suffixes(const std::vector<StationSummary>& stations);
