#include "tools/databases/station_source.h"

#include <filesystem>
#include <map>

#include "common/console.h"
#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "prediction/station_lookup.h"
#include "stationfiles/station_record.h"
#include "tools/databases/database_candidates.h"
#include "tools/databases/database_index.h"
#include "tools/databases/database_lookup.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/imported_facts.h"
#include "tools/databases/neaps_conversion.h"
#include "tools/databases/record_cache.h"
#include "tools/databases/station_conversion.h"

namespace {

constexpr int read_location = location::veltide_station_read;

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<double> facts_offset(const StationFacts& facts) {
  if (facts.standard_offset_hours) return facts.standard_offset_hours;
  if (!facts.zone.empty()) return standard_offset_hours(facts.zone);
  return std::nullopt;
}

// A station converted from the database as velimport stores it, read back from the bytes
// of its data file (amplitudes to 0.001, epochs to 0.1 degree).
struct Converted {
  StationData station;
  double zone_hours = 0;
};
Converted converted_reference(const DatabaseStation& station, bool metric,
                              std::vector<std::string>& notes) {
  Converted c;
  c.zone_hours = import_zone_hours(station.time_zone, station.zone_offset_hours, notes);
  std::string record = station_record_template();
  const std::string name_and_position = record_name_and_position(station);
  record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  const StationConstants constants = imported_constants(station, c.zone_hours, record, metric);
  c.station = station_data_of(
      parse_station_file(station_file_contents(constants, StationLayout::harmonic), 0));
  return c;
}

std::optional<int> record_of_id(const std::string& id) {
  if (id.size() < 2 || id.front() != '#' ||
      id.find_first_not_of("0123456789", 1) != std::string::npos || id.size() > 9)
    return std::nullopt;
  return std::stoi(id.substr(1));
}

// Where one database's station records are read from: its record cache when there is a
// sound one (no libtcd at all), else libtcd, opened only when a record is wanted (it reads
// every record's header first). A database read through libtcd has its record cache
// built then and stored, so that the next run reads from it. The one source a process holds
// is replaced when another database, or another state of the file, is asked for (libtcd too
// keeps one database open at a time).
struct RecordSource {
  std::string path;
  std::string file_name;  // as the records' provenance names the database
  DatabaseFileKey key;
  std::optional<RecordCacheFile> cache;
  bool cache_refused = false;  // a part of it was damaged: built anew when a record is read
  // harmonic_database_openings() just after this source opened its database in libtcd; 0
  // when it has not (libtcd holds one database at a time: another may be opened since).
  unsigned tcd_opening = 0;
  bool build_tried = false;
  std::map<int, CachedRecord> built;  // read through libtcd (when the cache was built)
  std::optional<std::vector<StationSummary>> stations;  // the cache's list, once read
};

RecordSource& record_source_of(const std::string& path, const DatabaseFileKey& key) {
  static std::optional<RecordSource> source;
  if (source && source->path == path && source->key == key) {
    // Its cache may have been written since (by the check that built its index).
    if (!source->cache && !source->cache_refused)
      if (const auto file = record_cache_path(key.path))
        source->cache = open_record_cache(*file, key);
    return *source;
  }
  if (source && source->cache) close_record_cache(*source->cache);
  source.emplace();
  source->path = path;
  source->file_name = std::filesystem::path(path).filename().string();
  source->key = key;
  if (const auto file = record_cache_path(key.path)) source->cache = open_record_cache(*file, key);
  return *source;
}

// Opens the source's database in libtcd (its index said it is readable) and, when there is
// a cache folder, reads every station record once to build the record cache and store it.
void open_through_libtcd(RecordSource& source) {
  if (source.cache) close_record_cache(*source.cache);
  source.cache.reset();
  source.cache_refused = true;        // this state of the file is read through libtcd from now on
  if (!source.built.empty()) return;  // every record at hand
  if (source.tcd_opening == 0 || source.tcd_opening != harmonic_database_openings()) {
    if (!open_harmonic_database(source.path))
      throw std::runtime_error(database_verdict_message(source.path, DatabaseVerdict::not_tcd));
    source.tcd_opening = harmonic_database_openings();
  }
  if (source.build_tried || !index_cache_directory()) return;
  source.build_tried = true;
  const std::vector<StationSummary> stations = database_stations();
  source.built = database_records(stations);
  // A file replaced meanwhile is cached anew next time, not under the old key.
  if (database_file_key(source.path) == std::optional(source.key))
    store_record_cache(source.key, source.built, stations);
}

// Record `record_number` of the source's database, from its cache or through libtcd; an
// empty record when it is no station.
CachedRecord source_record(RecordSource& source, int record_number) {
  CachedRecord record;
  if (source.cache) {
    switch (read_cached_record(*source.cache, record_number, source.file_name, record)) {
      case CachedRecordRead::found:
        return record;
      case CachedRecordRead::none:
        return {};
      case CachedRecordRead::damaged:
        break;  // built anew from the database
    }
  }
  open_through_libtcd(source);
  if (!source.built.empty()) {
    const auto built = source.built.find(record_number);
    return built == source.built.end() ? CachedRecord{} : built->second;
  }
  record.reference = read_database_station(record_number);
  if (!record.reference) record.subordinate = read_database_subordinate(record_number);
  return record;
}

std::optional<DatabaseStation> source_reference(RecordSource& source, int record_number) {
  return source_record(source, record_number).reference;
}

// The database's path: the one named, else the installed one (nothing when there is none).
std::optional<std::string> database_file(const std::optional<std::string>& database_path) {
  return database_path ? database_path : default_database_path();
}

// The database's record source when its record cache is sound (which was written only for
// a file its damage check found readable): then neither its index nor libtcd is needed.
RecordSource* cached_source(const std::optional<std::string>& path) {
  if (!path) return nullptr;
  const auto key = database_file_key(*path);
  if (!key) return nullptr;
  RecordSource& source = record_source_of(*path, *key);
  return source.cache ? &source : nullptr;
}

// The database's index, after it says the file can be read: its path, stations and record
// source, or nothing when there is no database at all. A named or installed file that
// cannot be read (damaged, not a TCD file) is a failure, not a name that names nothing: its
// one line.
struct OpenedDatabase {
  std::string path;
  const std::vector<StationSummary>* stations = nullptr;  // the process's copy of its index
  RecordSource* source = nullptr;
};
std::optional<OpenedDatabase> open_database(const std::optional<std::string>& database_path) {
  const std::optional<std::string> path = database_file(database_path);
  if (!path) return std::nullopt;
  // The record cache's list of stations when the cache is sound: the index is not read.
  if (RecordSource* source = cached_source(path)) {
    if (!source->stations) source->stations = read_cached_summaries(*source->cache);
    if (source->stations) return OpenedDatabase{*path, &*source->stations, source};
    close_record_cache(*source->cache);
    source->cache.reset();
    source->cache_refused = true;
  }
  // The index of each database, read once per process (a test asks for many stations): its
  // key, verdict and stations.
  struct Indexed {
    DatabaseFileKey key;
    DatabaseVerdict verdict = DatabaseVerdict::damaged;
    std::vector<StationSummary> stations;
  };
  static std::map<std::string, Indexed> indexes;
  auto known = indexes.find(*path);
  if (known == indexes.end() || !(database_file_key(*path) == std::optional(known->second.key))) {
    DatabaseIndex index = harmonic_database_index(*path);
    Indexed indexed{index.key, index.verdict, {}};
    indexed.stations = indexed_summaries(std::move(index));
    known = indexes.insert_or_assign(*path, std::move(indexed)).first;
  }
  const Indexed& index = known->second;
  if (index.verdict != DatabaseVerdict::readable)
    throw std::runtime_error(database_verdict_message(*path, index.verdict));
  return OpenedDatabase{*path, &index.stations, &record_source_of(*path, index.key)};
}

// A subordinate file's reference station, from the database its facts name.
void find_file_reference(FoundStation& found, const std::optional<std::string>& database_path) {
  const auto& d = found.facts.differences;
  if (!d) return;
  const std::optional<int> record = record_of_id(d->reference_id);
  std::optional<OpenedDatabase> opened;
  RecordSource* source = record ? cached_source(database_file(database_path)) : nullptr;
  if (record && !source) {
    opened = open_database(database_path);
    if (opened) source = opened->source;
  }
  if (source && source->file_name == found.facts.source) {
    if (const auto reference = source_reference(*source, *record)) {
      const Converted c =
          converted_reference(*reference, is_metric_units(found.station.units_text), found.notes);
      found.reference = ReferenceStation{
          c.station, c.zone_hours, reference->name_utf8,
          fact_constituents(*reference, is_metric_units(found.station.units_text))};
      return;
    }
  }
  found.notes.push_back("its reference station " + d->reference_name + " (" + found.facts.source +
                        " " + d->reference_id +
                        ") is not at hand: predicted from its own derived constants");
}

// `file_name`: CP437, as typed or as the lookup found it; the station is shown by the name
// the directory holds it under.
std::optional<FoundStation> station_of_file(const std::string& file_name,
                                            const std::optional<std::string>& database_path) {
  const std::string shown = find_existing_file(file_name).value_or(cp437_to_utf8(file_name));
  const LoadedStationData loaded = load_station(file_name, read_location);
  if (loaded.outcome == StationLoad::cannot_open) return std::nullopt;
  if (loaded.outcome == StationLoad::too_short)
    throw std::runtime_error(shown + " is too short to be a station data file");
  if (loaded.outcome == StationLoad::invalid_kind)
    throw std::runtime_error(shown + " holds no valid station kind");
  FoundStation found;
  found.station = loaded.station;
  found.facts = read_station_facts(read_station_file_text(file_name, read_location));
  found.name =
      found.facts.name.empty()
          ? trimmed(cp437_to_utf8(found.station.station_title.substr(0, record_name_width)))
          : found.facts.name;
  found.origin = shown;
  found.source_id = found.facts.source.empty() ? shown : found.facts.source + found.facts.source_id;
  found.standard_offset_hours = facts_offset(found.facts);
  find_file_reference(found, database_path);
  return found;
}

// The world tide database's stations as its index lists them (names, kinds, places and
// ids, without their constants: a lookup starts no node) and their display names, or
// nothing when it is not installed (a failure to read an installed one is thrown only when
// it was named).
struct WorldDatabase {
  const std::vector<NeapsStation>* stations = nullptr;  // listed: no constituents
  std::vector<std::string> names;
};
const WorldDatabase& world_database(bool named) {
  static std::optional<WorldDatabase> world;
  static std::optional<std::string> failure;
  if (!world && !failure) {
    try {
      WorldDatabase w;
      w.stations = &world_listed_stations();
      w.names = neaps_display_names(*w.stations);
      world = std::move(w);
    } catch (const Interrupted&) {
      throw;
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
  }
  if (failure) {
    if (named) throw std::runtime_error(*failure);
    static const WorldDatabase none;
    return none;
  }
  return *world;
}

const std::string world_database_name =
    std::string("@neaps/tide-database ") + neaps_database_version;

// Station `record` of the source's database; a record that is neither kind of station is
// refused as the index would not have listed it.
FoundStation xtide_station(RecordSource& source, int record_number, const CachedRecord& record) {
  FoundStation found;
  found.origin = source.file_name + " #" + std::to_string(record_number);
  if (!record.subordinate) {
    const auto& station = record.reference;
    if (!station || !station_kind_of_units(station->level_units))
      throw std::runtime_error(found.origin + ": a station this system cannot hold");
    const Converted c = converted_reference(*station, false, found.notes);
    found.station = c.station;
    found.facts = reference_station_facts(*station, c.zone_hours);
    found.standard_offset_hours = c.zone_hours;
  } else {
    const auto& sub = record.subordinate;
    const auto reference = source_reference(source, sub->reference_record);
    if (!reference || !station_kind_of_units(reference->level_units))
      throw std::runtime_error(sub->name_utf8 + ": its reference station cannot be read");
    const Converted c = converted_reference(*reference, false, found.notes);
    const double zone_hours = import_zone_hours(sub->time_zone, c.zone_hours, found.notes);
    found.facts = subordinate_station_facts(*sub, *reference, zone_hours, false);
    found.standard_offset_hours = zone_hours;
    found.station = c.station;  // its kind and units; the values come from the reference
    found.reference = ReferenceStation{c.station, c.zone_hours, reference->name_utf8,
                                       fact_constituents(*reference, false)};
  }
  found.name = found.facts.name;
  found.source_id = found.facts.source + found.facts.source_id;
  return found;
}
FoundStation xtide_station(RecordSource& source, int record_number) {
  return xtide_station(source, record_number, source_record(source, record_number));
}

// A world station converted exactly as velimport converts it (its full name, metres or
// knots); a subordinate one with its reference station's extremes moved. The stations with
// their constants are read (node runs) only now, for the one chosen.
FoundStation world_station(const std::string& id) {
  const std::vector<NeapsStation>& stations = neaps_stations();
  std::size_t index = 0;
  while (index < stations.size() && stations[index].id != id) ++index;
  if (index == stations.size())
    throw std::runtime_error(id + ": the world tide database no longer holds it");
  const NeapsStation& s = stations[index];
  const NeapsStation* reference = nullptr;
  if (s.subordinate && s.offsets)
    for (std::size_t i = 0; i < stations.size(); ++i)
      if (stations[i].id == s.offsets->reference) {
        reference = &stations[i];
        break;
      }
  if (const auto refusal = neaps_refusal(s, reference)) throw std::runtime_error(*refusal);
  FoundStation found;
  found.origin = world_database_name + " " + s.id;
  if (!reference) {
    const DatabaseStation converted = neaps_reference_station(s, neaps_full_name(s));
    const Converted c = converted_reference(converted, false, found.notes);
    found.station = c.station;
    found.facts = reference_station_facts(converted, c.zone_hours);
    found.standard_offset_hours = c.zone_hours;
  } else {
    const DatabaseStation converted =
        neaps_reference_station(*reference, neaps_full_name(*reference));
    const DatabaseSubordinate sub = neaps_subordinate(s, neaps_full_name(s));
    const Converted c = converted_reference(converted, false, found.notes);
    const double zone_hours = import_zone_hours(sub.time_zone, c.zone_hours, found.notes);
    found.facts = subordinate_station_facts(sub, converted, zone_hours, false);
    found.standard_offset_hours = zone_hours;
    found.station = c.station;
    found.reference = ReferenceStation{c.station, c.zone_hours, converted.name_utf8,
                                       fact_constituents(converted, false)};
  }
  found.name = found.facts.name.empty() ? neaps_full_name(s) : found.facts.name;
  found.source_id = s.id;
  return found;
}

FoundStation database_station(const std::string& wanted,
                              const std::optional<std::string>& database_path) {
  // --db neaps: the world database alone; --db FILE: that TCD file alone; neither: the
  // installed xtide-data and, when installed, the world database beside it.
  const bool world_named = database_path && *database_path == world_database_option;
  const bool want_xtide = !world_named;
  const bool want_world = !database_path || world_named;
  // A record number names its xtide-data station: read from the record cache alone when
  // it is sound.
  const std::optional<int> record = record_of_id(wanted);
  if (record && want_xtide)
    if (RecordSource* source = cached_source(database_file(database_path))) {
      const CachedRecord station = source_record(*source, *record);
      if (station.reference || station.subordinate) return xtide_station(*source, *record, station);
      throw StationNameError("no station of " + source->file_name + " has record number " + wanted,
                             {});
    }
  std::optional<OpenedDatabase> opened;
  if (want_xtide) opened = open_database(database_path);
  const std::vector<StationSummary>* xtide = opened ? opened->stations : nullptr;
  if (!xtide && !(want_world && (world_named || neaps_installed())))
    throw StationNameError("no station, data file or database station is named \"" + wanted +
                               "\" (no harmonic constants database is installed)",
                           {});
  const std::string xtide_name =
      opened ? std::filesystem::path(opened->path).filename().string() : std::string();

  // A record number names its xtide-data station.
  if (record && xtide) {
    for (const StationSummary& s : *xtide)
      if (s.record_number == *record) return xtide_station(*opened->source, *record);
    throw StationNameError("no station of " + xtide_name + " has record number " + wanted, {});
  }

  // xtide-data alone first: the world database (whose reader takes a second or more) is
  // read only when xtide-data names no station clearly, or when it is named.
  const WorldDatabase* world = nullptr;
  const std::vector<NeapsStation>* world_stations = nullptr;
  DatabaseCandidates set;
  std::vector<RankedCandidate> ranked;
  std::optional<std::size_t> first;
  auto rank = [&] {
    set = database_candidates(xtide, world_stations, world ? &world->names : nullptr);
    ranked = rank_candidates(wanted, set.candidates);
    first = clearly_first(wanted, ranked, set.candidates);
  };
  if (xtide) rank();
  if (!first && want_world && (world_named || neaps_installed())) {
    const WorldDatabase& w = world_database(world_named);
    if (w.stations) {
      world = &w;
      world_stations = w.stations;
      for (std::size_t i = 0; i < world_stations->size(); ++i)
        if ((*world_stations)[i].id == wanted) return world_station(wanted);
      rank();
    }
  }
  std::vector<std::size_t> order;
  for (const RankedCandidate& r : ranked) order.push_back(r.index);
  if (ranked.empty()) {
    const std::vector<std::size_t> near = spelling_suggestions(wanted, set.candidates);
    if (near.empty()) throw StationNameError("no station's name contains \"" + wanted + "\"", {});
    throw StationNameError("no station's name contains \"" + wanted + "\"; did you mean:",
                           candidate_lines(set, near, xtide, world_stations, near.size()));
  }
  if (!first)
    throw StationNameError(std::to_string(ranked.size()) + " stations match \"" + wanted +
                               "\"; name one exactly, by a longer part of its name, by its "
                               "'#record' or its id:",
                           candidate_lines(set, order, xtide, world_stations,
                                           static_cast<std::size_t>(shown_station_candidates)));
  const CandidateSource& source = set.sources[*first];
  // A station both databases hold is read from xtide-data unless the world database was
  // named (then only its stations are candidates).
  FoundStation found = source.xtide
                           ? xtide_station(*opened->source, (*xtide)[*source.xtide].record_number)
                           : world_station((*world_stations)[*source.world].id);
  if (source.xtide && source.world)
    found.notes.push_back("also in " + world_database_name + " as " +
                          (*world_stations)[*source.world].id + " (--db " + world_database_option +
                          " reads it from there)");
  if (ranked.size() > 1)
    found.lookup_note = "took " + found.name + " (" + found.origin + "), the first of " +
                        std::to_string(ranked.size()) + " stations matching \"" + wanted + "\"";
  return found;
}

}  // namespace

FoundStation find_named_station(const std::string& wanted,
                                const std::optional<std::string>& database_path) {
  const std::string typed = utf8_to_cp437(wanted);
  try {
    if (find_existing_file(typed)) {
      if (auto found = station_of_file(typed, database_path)) return *found;
    }
    const StationLookup lookup = look_up_station(typed, read_location);
    switch (lookup.outcome) {
      case StationAnswer::one_file:
        if (auto found = station_of_file(lookup.file_names.front(), database_path)) return *found;
        break;
      case StationAnswer::both_files: {
        std::vector<std::string> lines;
        for (const std::string& file : lookup.file_names) lines.push_back(cp437_to_utf8(file));
        throw StationNameError(
            "both " + lines[0] + " and " + lines[1] + " are stored; name one with its extension",
            lines);
      }
      case StationAnswer::listed_names: {
        // Several listed stations answer (one would have been one_file): the clearly first
        // is taken, else they are listed best first.
        const std::vector<ListedStation>& listed = lookup.listed;
        std::vector<StationCandidate> candidates;
        for (const ListedStation& s : listed) candidates.push_back(listed_candidate(s));
        const std::vector<RankedCandidate> ranked = rank_candidates(wanted, candidates);
        const std::optional<std::size_t> first = clearly_first(wanted, ranked, candidates);
        if (!first) {
          std::vector<std::string> lines;
          for (const ListedStation& s : listed) {
            if (lines.size() == static_cast<std::size_t>(shown_station_candidates)) {
              lines.push_back("... and " + std::to_string(listed.size() - lines.size()) + " more");
              break;
            }
            lines.push_back(cp437_to_utf8(s.file_name) + "  " + cp437_to_utf8(s.name));
          }
          throw StationNameError(std::to_string(listed.size()) + " listed stations match \"" +
                                     wanted + "\"; name one by its data file or a longer part",
                                 lines);
        }
        const ListedStation& taken = listed[*first];
        if (auto found = station_of_file(taken.file_name, database_path)) {
          found->lookup_note = "took " + cp437_to_utf8(taken.name) + " (" + found->origin +
                               "), the first of " + std::to_string(listed.size()) +
                               " listed stations matching \"" + wanted + "\"";
          return *found;
        }
        throw std::runtime_error("the listed station " + cp437_to_utf8(taken.name) +
                                 " has no data file " + cp437_to_utf8(taken.file_name));
      }
      case StationAnswer::no_match:
        break;
    }
  } catch (const Failure& failure) {
    throw std::runtime_error(failure_diagnostic(wanted, failure));
  }
  return database_station(wanted, database_path);
}
