// The stations of the two harmonic constants databases as one set of candidates for a typed
// name: xtide-data's records and the world tide database's stations, a station both hold
// (the same NOAA id in each) being one candidate known by both names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "prediction/station_ranking.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/neaps_database.h"

// Where one candidate is held: an xtide-data record (an index into its summaries), a world
// station (an index into its stations), or both.
struct CandidateSource {
  std::optional<std::size_t> xtide;
  std::optional<std::size_t> world;
};

struct DatabaseCandidates {
  std::vector<StationCandidate> candidates;  // what the ranking reads
  std::vector<CandidateSource> sources;      // parallel to candidates
};

// The candidates of either database or both (a null pointer: that database is not searched).
// A world station of NOAA ("noaa/ID") whose id an xtide-data record holds is that record's
// candidate, matched by either name; the other world stations follow xtide-data's, each
// with its region, country and id as further words. `world_names` are the world stations'
// display names (neaps_display_names), parallel to `world`.
DatabaseCandidates database_candidates(const std::vector<StationSummary>* xtide,
                                       const std::vector<NeapsStation>* world,
                                       const std::vector<std::string>* world_names);

// The world database's stations as its index lists them (id, name, kind, place, region and
// country; no constituents, offsets or licences), read once per process, so that a lookup
// starts no node. Throws as neaps_index() does.
const std::vector<NeapsStation>& world_listed_stations();

// The lines that list ranked candidates for the user, at most `most` of them and then
// "... and N more": "#record  name" for xtide-data, "id  name" for the world database,
// "(also id)" for a station both hold.
std::vector<std::string> candidate_lines(const DatabaseCandidates& set,
                                         const std::vector<std::size_t>& order,
                                         const std::vector<StationSummary>* xtide,
                                         const std::vector<NeapsStation>* world, std::size_t most);
