/*
 * Turns the text typed for a station into one FoundStation, trying a data file first, then the
 * station list, then the harmonic constants database. A source with nothing to offer hands over to
 * the next, while several list matches stop the search with the candidates. Database constants are
 * written in the data file layout and parsed back, so they carry the same rounding as an imported
 * file. The database reads take a record number and no path, so open_database must have succeeded
 * before any of them. Remarks gathered on the way collect in the station's notes.
 */
#include "tools/veltide/station_source.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/lower_case.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "tools/velimport/harmonic_database.h"
#include "tools/velimport/imported_facts.h"
#include "tools/velimport/station_conversion.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

namespace {

constexpr int read_location = location::veltide_station_read;

// Only trailing spaces go, the padding of fixed-width fields; leading blanks and other white space
// stay.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An offset stated in the facts wins over one worked out from the zone name. With neither, the
// result is empty rather than 0, so that "unknown" stays distinct from UTC.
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
  // The zone hours come first because imported_constants needs them; import_zone_hours may also
  // add to the caller's notes.
  c.zone_hours = import_zone_hours(station.time_zone, station.zone_offset_hours, notes);
  std::string record = station_record_template();
  const std::string name_and_position = record_name_and_position(station);
  // Record positions count from 1 and string indexes from 0, hence the minus one. As many
  // characters are replaced as are put in, so the later columns of the template keep their places.
  record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  const StationConstants constants = imported_constants(station, c.zone_hours, record, metric);
  c.station = station_data_of(
      parse_station_file(station_file_contents(constants, StationLayout::harmonic), 0));
  return c;
}

// Reads ids of the form "#787", giving 787; "787", "#" and "#7a" give nothing. The limit of 9
// characters leaves at most 8 digits, so std::stoi cannot overflow an int.
std::optional<int> record_of_id(const std::string& id) {
  if (id.size() < 2 || id.front() != '#' ||
      id.find_first_not_of("0123456789", 1) != std::string::npos || id.size() > 9)
    return std::nullopt;
  return std::stoi(id.substr(1));
}

// A path given by the caller is the only one tried: if it does not open, the default database is
// not used instead. `opened` is written on success only.
bool open_database(const std::optional<std::string>& database_path, std::string* opened) {
  const std::optional<std::string> path = database_path ? database_path : default_database_path();
  if (!path || !open_harmonic_database(*path)) return false;
  if (opened) *opened = *path;
  return true;
}

// A subordinate file's reference station, from the database its facts name.
void find_file_reference(FoundStation& found, const std::optional<std::string>& database_path) {
  // A station without differences needs no reference, so it gets no note either.
  const auto& d = found.facts.differences;
  if (!d) return;
  std::string opened;
  const std::optional<int> record = record_of_id(d->reference_id);
  // A record number means something only within its own database, so the opened file's name must
  // equal the source named in the facts. The order of the conditions matters: open_database fills
  // `opened` before it is compared.
  if (record && open_database(database_path, &opened) &&
      std::filesystem::path(opened).filename() == found.facts.source) {
    if (const auto reference = read_database_station(*record)) {
      // The reference is converted in the units of the subordinate's own file, so that both are in
      // the same system.
      const Converted c =
          converted_reference(*reference, is_metric_units(found.station.units_text), found.notes);
      found.reference = ReferenceStation{c.station, c.zone_hours, reference->name_utf8};
      return;
    }
  }
  // Reached when the id has another form, no database opens, another database is open or the
  // record cannot be read. The station is still returned, with `reference` left empty.
  found.notes.push_back("its reference station " + d->reference_name + " (" + found.facts.source +
                        " " + d->reference_id +
                        ") is not at hand: predicted from its own derived constants");
}

// Gives nothing only when the file cannot be opened, which lets the caller decide what comes next.
// A file that opens but holds no usable station throws instead.
std::optional<FoundStation> station_of_file(const std::string& file_name,
                                            const std::optional<std::string>& database_path) {
  const LoadedStationData loaded = load_station(file_name, read_location);
  if (loaded.outcome == StationLoad::cannot_open) return std::nullopt;
  if (loaded.outcome == StationLoad::too_short)
    throw std::runtime_error(file_name + " is too short to be a station data file");
  if (loaded.outcome == StationLoad::invalid_kind)
    throw std::runtime_error(file_name + " holds no valid station kind");
  FoundStation found;
  found.station = loaded.station;
  found.facts = read_station_facts(read_station_file_text(file_name, read_location));
  found.name = found.facts.name.empty()
                   ? trimmed(cp437_to_utf8(found.station.station_title.substr(0, 40)))
                   : found.facts.name;
  found.origin = file_name;
  // The file name stands in when the facts name no source, so the identifier is not left without a
  // base.
  found.source_id =
      found.facts.source.empty() ? file_name : found.facts.source + found.facts.source_id;
  found.standard_offset_hours = facts_offset(found.facts);
  // Must follow the steps above, since it reads both the facts and the station's units from
  // `found`.
  find_file_reference(found, database_path);
  return found;
}

// A data file name as typed, or with the extension of either kind.
std::optional<std::string> data_file_named(const std::string& wanted) {
  // The order decides between files of one base name: SEATTLE finds SEATTLE.TID before
  // SEATTLE.CUR, and a file named exactly as typed before either.
  for (const std::string& name : {wanted, wanted + ".TID", wanted + ".CUR"})
    if (const auto existing = find_existing_file(utf8_to_cp437(name))) return existing;
  return std::nullopt;
}

// The listed stations whose name contains `wanted`, ignoring case: name and file name.
struct ListedStation {
  std::string name, file_name;
};
std::vector<ListedStation> listed_matches(const std::string& wanted) {
  std::vector<ListedStation> matches;
  const StationListing listing = read_station_list(read_location);
  // A missing list counts as no match, so the search can go on to the database.
  if (!listing.found) return matches;
  const std::string key = lower_case(wanted);
  for (const std::string& title : listing.titles) {
    ListedStation s;
    // Record positions 2 to 41 hold the name (the title starts at position 2).
    s.name = trimmed(cp437_to_utf8(title.substr(0, 40)));
    // Titles start at record position 2, so a record position becomes a title index by subtracting
    // 2. The size test keeps substr from throwing on a title that ends before the file name.
    if (title.size() > record_file_name_first - 2)
      s.file_name =
          trimmed(cp437_to_utf8(title.substr(record_file_name_first - 2, record_file_name_width)));
    // An empty key would be found at the start of every name and so match the whole list.
    if (!key.empty() && lower_case(s.name).find(key) != std::string::npos) matches.push_back(s);
  }
  return matches;
}

FoundStation database_station(const std::string& wanted,
                              const std::optional<std::string>& database_path) {
  std::string opened;
  if (!open_database(database_path, &opened))
    throw StationNameError("no station, data file or database station is named \"" + wanted +
                               "\" (no harmonic constants database could be opened)",
                           {});
  // The database's station list, read once per database (a test asks for many stations).
  static std::map<std::string, std::vector<StationSummary>> listed_by_database;
  // Keyed by path and kept for the life of the process, so a database changed meanwhile still
  // shows its first list. database_stations() takes no path, which is why it is called after
  // open_database.
  auto listed = listed_by_database.find(opened);
  if (listed == listed_by_database.end())
    listed = listed_by_database.emplace(opened, database_stations()).first;
  const std::vector<StationSummary>& stations = listed->second;
  StationSummary summary;
  try {
    summary = find_station(stations, wanted, shown_station_candidates);
  } catch (const ImportError& error) {
    // The error text holds the message in its first line and the candidates in the lines after it.
    // They are taken apart here, because StationNameError carries the two separately.
    std::string text = error.what();
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    const std::string first = lines.front();
    lines.erase(lines.begin());
    // For a line of blanks only, find_first_not_of gives npos and the erase empties it; the next
    // step then drops it.
    for (std::string& l : lines) l.erase(0, l.find_first_not_of(' '));
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    throw StationNameError(first, lines);
  }
  FoundStation found;
  found.origin = std::filesystem::path(opened).filename().string() + " #" +
                 std::to_string(summary.record_number);
  if (!summary.subordinate) {
    const auto station = read_database_station(summary.record_number);
    // Level units that stand for no station kind are refused before the conversion, which builds a
    // station file from them.
    if (!station || !station_kind_of_units(station->level_units))
      throw std::runtime_error(found.origin + ": a station this system cannot hold");
    const Converted c = converted_reference(*station, false, found.notes);
    found.station = c.station;
    found.facts = reference_station_facts(*station, c.zone_hours);
    found.standard_offset_hours = c.zone_hours;
  } else {
    const auto sub = read_database_subordinate(summary.record_number);
    if (!sub) throw std::runtime_error(found.origin + ": the record cannot be read");
    const auto reference = read_database_station(sub->reference_record);
    if (!reference || !station_kind_of_units(reference->level_units))
      throw std::runtime_error(sub->name_utf8 + ": its reference station cannot be read");
    const Converted c = converted_reference(*reference, false, found.notes);
    // The reference's hours go in where a reference station passes its own offset, so the
    // subordinate's zone is worked out against them.
    const double zone_hours = import_zone_hours(sub->time_zone, c.zone_hours, found.notes);
    found.facts = subordinate_station_facts(*sub, *reference, zone_hours, false);
    found.standard_offset_hours = zone_hours;
    found.station = c.station;  // its kind and units; the values come from the reference
    found.reference = ReferenceStation{c.station, c.zone_hours, reference->name_utf8};
  }
  found.name = found.facts.name;
  found.source_id = found.facts.source + found.facts.source_id;
  return found;
}

}  // namespace

// Failures of the file and list steps are rethrown as std::runtime_error with a diagnostic naming
// the typed text. The database search stands outside the try block, so its errors reach the caller
// as they are.
FoundStation find_named_station(const std::string& wanted,
                                const std::optional<std::string>& database_path) {
  try {
    if (const auto file = data_file_named(wanted)) {
      // A file that was found but cannot be opened is no error here: the search goes on with the
      // station list.
      if (auto found = station_of_file(*file, database_path)) return *found;
    }
    const std::vector<ListedStation> listed = listed_matches(wanted);
    if (listed.size() > 1) {
      std::vector<std::string> lines;
      for (const ListedStation& s : listed) {
        // The remainder is counted before its line is added: 25 matches give 20 names and then
        // "... and 5 more".
        if (lines.size() == static_cast<std::size_t>(shown_station_candidates)) {
          lines.push_back("... and " + std::to_string(listed.size() - lines.size()) + " more");
          break;
        }
        lines.push_back(s.file_name + "  " + s.name);
      }
      throw StationNameError(std::to_string(listed.size()) + " listed stations match \"" + wanted +
                                 "\"; name one by its data file or a longer part",
                             lines);
    }
    // A single list match is final. If its data file cannot be opened, that is reported, and the
    // database is not searched for a similar name.
    if (listed.size() == 1) {
      if (auto found = station_of_file(listed.front().file_name, database_path)) return *found;
      throw std::runtime_error("the listed station " + listed.front().name + " has no data file " +
                               listed.front().file_name);
    }
  } catch (const Failure& failure) {
    throw std::runtime_error(failure_diagnostic(wanted, failure));
  }
  return database_station(wanted, database_path);
}
