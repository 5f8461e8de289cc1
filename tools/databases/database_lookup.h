// Finding a station of a database by what the user typed: a record number, an exact name,
// or a part of one name; and the suffixes that keep the records of stations that would
// read the same apart.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "prediction/station_ranking.h"
#include "tools/databases/harmonic_database.h"

// A refusal with the message for the user; nothing has been changed when it is thrown.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The refusal of a name that no station's name answers (with the spelling suggestions).
struct NoStationMatch : ImportError {
  using ImportError::ImportError;
};

// The one station an import may take for ranked candidates (rank_candidates's order), as an
// import takes only what is unmistakable: an exact name (a reference station's before a
// subordinate's of the same name), else the only reference station that answers, else the
// only station of either kind that does; nothing otherwise.
std::optional<std::size_t> only_answer(const std::vector<RankedCandidate>& ranked,
                                       const std::vector<StationCandidate>& candidates);

// The station meant by `wanted`: "#record", or only_answer() of the stations ranked by
// rank_candidates. Throws ImportError naming the candidates in that order when several match
// (up to `shown_candidates` of them; the reference stations only when any match), or
// NoStationMatch saying that none does, with up to five spelling suggestions.
inline constexpr int shown_candidates = 12;
StationSummary find_station(const std::vector<StationSummary>& stations, const std::string& wanted,
                            int shown = shown_candidates);

// The record_name_suffix of every station whose list name (record_station_name, its 40
// characters) reads like another's of `stations` without regard to case, accents and
// punctuation, wherever they are (by record number): all but the first (reference stations
// before subordinate ones, then in record order) get " #record", the name cut to leave room.
// So no two stations of the database share a list name.
std::map<int, std::string> record_name_suffixes(const std::vector<StationSummary>& stations);

// The names the station list gives xtide-data's stations, parallel to `stations` (UTF-8):
// record_station_name with record_name_suffixes's suffix where one is needed.
std::vector<std::string> xtide_list_names(const std::vector<StationSummary>& stations);
