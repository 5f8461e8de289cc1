/*
 * Merges the stations of two databases into one list to search, and prints chosen entries of it.
 * database_candidates fills two parallel vectors: candidates holds what is matched against,
 * sources the index of the same station in either list or both. candidate_lines follows those
 * indices back, so it must be given the same lists, unchanged. world_listed_stations makes a world
 * list from the index alone.
 */
#include "tools/databases/database_candidates.h"

#include <map>

#include "tools/databases/database_index.h"

namespace {

constexpr std::string_view noaa_prefix = "noaa/";

// A prefix test, so units that merely begin with "knots" count as a current too.
bool is_current_units(const std::string& level_units) { return level_units.rfind("knots", 0) == 0; }

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Fields
// not copied here keep their defaults.
const std::vector<NeapsStation>& world_listed_stations() {
  static const std::vector<NeapsStation> listed = [] {
    std::vector<NeapsStation> stations;
    for (const IndexedStation& i : neaps_index().stations) {
      NeapsStation s;
      s.id = i.id;
      s.name = i.name_utf8;
      s.current = i.current;
      s.subordinate = i.subordinate;
      s.latitude_deg = i.latitude_deg;
      s.longitude_deg = i.longitude_deg;
      s.region = i.region;
      s.country = i.country;
      stations.push_back(std::move(s));
    }
    return stations;
  }();
  return listed;
}

DatabaseCandidates database_candidates(const std::vector<StationSummary>* xtide,
                                       const std::vector<NeapsStation>* world,
                                       const std::vector<std::string>* world_names) {
  DatabaseCandidates set;
  // xtide-data's records by NOAA id: its ids are NOAA's own ("8443970", "ACT1051_1"); the
  // first record of an id (a reference station's, by record order) takes the match.
  std::map<std::string, std::size_t> by_noaa_id;
  if (xtide) {
    set.candidates.reserve(xtide->size() + (world ? world->size() : 0));
    set.sources.reserve(set.candidates.capacity());
    for (std::size_t i = 0; i < xtide->size(); ++i) {
      const StationSummary& s = (*xtide)[i];
      StationCandidate c;
      c.name = s.name_utf8;
      c.subordinate = s.subordinate;
      c.current = is_current_units(s.level_units);
      set.candidates.push_back(std::move(c));
      set.sources.push_back({i, std::nullopt});
      // The ids matter only when the world database is searched too.
      if (!world) continue;
      // A current's id carries its bin ("ACT1051_1"); the world database leaves the first
      // bin's off. Other bins are told apart by depth there ("@6"), not matched here.
      std::string id = s.station_id;
      // "ACT1051_1" is filed as "ACT1051", while "ACT1051_2" and "ACT1051_11" stay as they are.
      if (id.ends_with("_1")) id.erase(id.size() - 2);
      if (!id.empty()) by_noaa_id.emplace(id, set.candidates.size() - 1);
    }
  }
  if (world) {
    for (std::size_t i = 0; i < world->size(); ++i) {
      const NeapsStation& s = (*world)[i];
      // world_names, when given, replaces the names by position and so needs an entry for each
      // world station.
      const std::string& name = world_names ? (*world_names)[i] : s.name;
      if (s.id.starts_with(noaa_prefix)) {
        // "noaa/8443970" is looked up as "8443970". A candidate that already has a world station
        // is not matched again; the later station gets its own entry.
        const auto held = by_noaa_id.find(s.id.substr(noaa_prefix.size()));
        // The same station, of the same kind, in both: one candidate.
        if (held != by_noaa_id.end() && !set.sources[held->second].world &&
            set.candidates[held->second].current == s.current) {
          set.candidates[held->second].other_names.push_back(name);
          set.sources[held->second].world = i;
          continue;
        }
      }
      StationCandidate c;
      c.name = name;
      c.other_words = s.region + " " + s.country + " " + s.id;
      c.subordinate = s.subordinate;
      c.current = s.current;
      set.candidates.push_back(std::move(c));
      set.sources.push_back({std::nullopt, i});
    }
  }
  return set;
}

std::vector<std::string> candidate_lines(const DatabaseCandidates& set,
                                         const std::vector<std::size_t>& order,
                                         const std::vector<StationSummary>* xtide,
                                         const std::vector<NeapsStation>* world, std::size_t most) {
  std::vector<std::string> lines;
  for (const std::size_t index : order) {
    // With 25 entries and most 20, this gives 20 lines and then "... and 5 more"; exactly 20
    // entries get no such line.
    if (lines.size() == most) {
      lines.push_back("... and " + std::to_string(order.size() - most) + " more");
      break;
    }
    const CandidateSource& source = set.sources[index];
    std::string line;
    // A station in both lists goes under its xtide record number, with the world id added. If the
    // list an entry needs is null, its line stays empty.
    if (source.xtide && xtide) {
      line = "#" + std::to_string((*xtide)[*source.xtide].record_number) + "  " +
             set.candidates[index].name;
      if (source.world && world) line += "  (also " + (*world)[*source.world].id + ")";
    } else if (source.world && world) {
      line = (*world)[*source.world].id + "  " + set.candidates[index].name;
    }
    lines.push_back(line);
  }
  return lines;
}
