/*
 * Reads stations and yearly tables from a tide database through libtcd and copies them into the
 * program's own structures. libtcd holds the open database as global state, so
 * open_harmonic_database must succeed before the reading functions are called, and they answer for
 * the database opened last. The readers fetch a whole record into a heap buffer, check its type,
 * then convert names to UTF-8 and look up coded fields such as units and datum in the database's
 * own tables. The file name remembered at opening ends up in each station's provenance.
 */
#include "tools/databases/harmonic_database.h"

#include <fcntl.h>
#include <tcd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/number_scanner.h"

std::optional<std::string> default_database_path() {
  std::vector<std::string> found;
  std::error_code error;
  // With the error_code a missing or unreadable directory gives an empty range instead of an
  // exception, and the function then returns nullopt.
  for (const auto& entry : std::filesystem::directory_iterator(database_directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("harmonics-") && name.ends_with(".tcd") &&
        name.find("nonfree") == std::string::npos)
      found.push_back(entry.path().string());
  }
  if (found.empty()) return std::nullopt;
  // Directory order is unspecified, hence the sort. Names such as harmonics-dwf-20191229-free.tcd
  // sort by date only as long as the text before the date is the same.
  std::sort(found.begin(), found.end());
  return found.back();
}

namespace {

// The file name of the database opened last, and how many were opened.
std::string open_database_name;
unsigned openings = 0;

}  // namespace

bool open_harmonic_database(const std::string& path) {
  std::error_code error;
  // Returns before any state is touched: a database opened earlier stays open, and its name and
  // the count of openings stay as they were.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::string name = path;
  // libtcd says what it cannot read on standard error, with raw bytes of the file; the
  // program says it in its own words instead, so its lines go to /dev/null.
  std::fflush(stderr);
  // The copy is numbered 3 or higher, so it cannot take the place of a standard stream that
  // happens to be closed. Standard error is redirected only if both this copy and /dev/null were
  // obtained, as it could not be restored otherwise.
  const int saved_error = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_error >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  const bool opened = open_tide_db(name.data()) == NVTrue;
  // Must come before the restore: text still buffered here would otherwise appear on the real
  // standard error.
  std::fflush(stderr);
  if (saved_error >= 0) {
    ::dup2(saved_error, STDERR_FILENO);
    ::close(saved_error);
  }
  if (null >= 0) ::close(null);
  // provenance_of copies this name into the stations it describes, so it is emptied on failure
  // rather than left naming the earlier database.
  open_database_name = opened ? std::filesystem::path(path).filename().string() : "";
  ++openings;  // a failed open counts too: libtcd may have closed the one it held
  return opened;
}

unsigned harmonic_database_openings() { return openings; }

std::string latin1_to_utf8(const std::string& latin1) {
  std::string out;
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // ISO 8859-1 codes equal the Unicode code points, so two bytes always suffice: 0xE9 (e
      // acute) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

namespace {

// A value the database holds as a single-precision float, as the decimal it was published
// as (a ratio 0.9 is held as 0.899999976; 7 significant digits give back 0.9).
double published_decimal(float value) {
  // Infinities and NaN have no published decimal to recover and pass through unchanged.
  if (!std::isfinite(value)) return static_cast<double>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return scan_number(text, {}).value_or(static_cast<double>(value));
}

// The database's level unit names ("feet", "meters", "knots", "knots^2").
std::string units_name(int index) { return get_level_units(index); }

// The database's record `record_number` when it exists, can be read and is of
// `record_type` (REFERENCE_STATION or SUBORDINATE_STATION); null otherwise.
std::unique_ptr<TIDE_RECORD> read_record_of_type(int record_number, int record_type) {
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  // The negative test guards the cast: as an unsigned number, -1 would become a huge one.
  if (record_number < 0 || static_cast<NV_U_INT32>(record_number) >= header.number_of_records)
    return nullptr;
  auto record = std::make_unique<TIDE_RECORD>();
  if (read_tide_record(record_number, record.get()) < 0) return nullptr;
  if (record->header.record_type != record_type) return nullptr;
  return record;
}

// Takes the database name from the last opening, so it must run while the database that `record`
// came from is still the open one. Context and id are joined by a space only when both are
// present.
DatabaseProvenance provenance_of(const TIDE_RECORD& record) {
  DatabaseProvenance provenance;
  provenance.database = open_database_name;
  provenance.station_id = latin1_to_utf8(record.station_id_context);
  if (record.station_id[0] != '\0')
    provenance.station_id +=
        (provenance.station_id.empty() ? "" : " ") + latin1_to_utf8(record.station_id);
  provenance.record_source = latin1_to_utf8(record.source);
  provenance.restriction = get_restriction(record.restriction);
  return provenance;
}

}  // namespace

std::vector<StationSummary> database_stations() {
  std::vector<StationSummary> stations;
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  // A tide record is large (its comment fields hold 10,000 characters each): one buffer.
  auto record = std::make_unique<TIDE_RECORD>();
  for (NV_U_INT32 i = 0; i < header.number_of_records; ++i) {
    // An unreadable record is left out and the listing goes on.
    if (read_tide_record(static_cast<NV_INT32>(i), record.get()) < 0) continue;
    const TIDE_STATION_HEADER& h = record->header;
    if (h.record_type != REFERENCE_STATION && h.record_type != SUBORDINATE_STATION) continue;
    StationSummary summary;
    // The record number is the index in the database, not the position in the result; skipped
    // records make the two differ.
    summary.record_number = static_cast<int>(i);
    summary.name_utf8 = latin1_to_utf8(h.name);
    summary.level_units = units_name(record->level_units);
    summary.subordinate = h.record_type == SUBORDINATE_STATION;
    // Each kind fills its own field: a subordinate's datum_name stays empty, and a reference
    // station's reference_record stays -1.
    if (summary.subordinate) {
      summary.reference_record = h.reference_station;
    } else {
      summary.datum_name = get_datum(record->datum);
    }
    summary.latitude_deg = h.latitude;
    summary.longitude_deg = h.longitude;
    summary.station_id = latin1_to_utf8(record->station_id);
    stations.push_back(summary);
  }
  return stations;
}

std::vector<StationSummary> reference_stations() {
  std::vector<StationSummary> stations = database_stations();
  std::erase_if(stations, [](const StationSummary& s) { return s.subordinate; });
  return stations;
}

std::optional<DatabaseSubordinate> read_database_subordinate(int record_number) {
  const auto record = read_record_of_type(record_number, SUBORDINATE_STATION);
  if (!record) return std::nullopt;
  DatabaseSubordinate s;
  s.record_number = record_number;
  s.name_utf8 = latin1_to_utf8(record->header.name);
  s.latitude_deg = record->header.latitude;
  s.longitude_deg = record->header.longitude;
  s.time_zone = get_tzfile(record->header.tzfile);
  s.level_units = units_name(record->level_units);
  s.reference_record = record->header.reference_station;
  // Times are copied in their hours x 100 + minutes form; users of the structure must decode them.
  s.high_time_add = record->max_time_add;
  s.low_time_add = record->min_time_add;
  s.high_level_add = published_decimal(record->max_level_add);
  s.low_level_add = published_decimal(record->min_level_add);
  s.high_level_multiply = published_decimal(record->max_level_multiply);
  s.low_level_multiply = published_decimal(record->min_level_multiply);
  s.flood_direction_deg = record->max_direction;
  s.ebb_direction_deg = record->min_direction;
  // Copied even when it is the NULLSLACKOFFSET marker, so the value means something only if its
  // _given flag is true.
  s.flood_begins = record->flood_begins;
  s.ebb_begins = record->ebb_begins;
  s.flood_begins_given = record->flood_begins != NULLSLACKOFFSET;
  s.ebb_begins_given = record->ebb_begins != NULLSLACKOFFSET;
  s.provenance = provenance_of(*record);
  return s;
}

std::optional<DatabaseStation> read_database_station(int record_number) {
  const auto record = read_record_of_type(record_number, REFERENCE_STATION);
  if (!record) return std::nullopt;
  DatabaseStation station;
  station.record_number = record_number;
  station.name_utf8 = latin1_to_utf8(record->header.name);
  station.latitude_deg = record->header.latitude;
  station.longitude_deg = record->header.longitude;
  station.time_zone = get_tzfile(record->header.tzfile);
  // The zone offset is held as hours x 100 + minutes, the sign applying to both.
  const int hhmm = record->zone_offset;
  // Division and remainder both truncate toward zero, so the sign carries to the minutes: -330
  // gives -3 + -30 / 60.0 = -3.5 hours.
  station.zone_offset_hours = hhmm / 100 + (hhmm % 100) / 60.0;
  station.level_units = units_name(record->level_units);
  station.datum_offset = record->datum_offset;
  station.datum_name = get_datum(record->datum);
  station.flood_direction_deg = record->max_direction;
  station.ebb_direction_deg = record->min_direction;
  const NV_U_INT32 constituents = get_tide_db_header().constituents;
  for (NV_U_INT32 c = 0; c < constituents; ++c) {
    // A record has a slot for each constituent of the database; zero amplitude marks those the
    // station does not use. The index `c` also selects name and speed, so it must not be
    // renumbered.
    if (record->amplitude[c] == 0) continue;
    station.constituents.push_back({get_constituent(static_cast<NV_INT32>(c)),
                                    get_speed(static_cast<NV_INT32>(c)), record->amplitude[c],
                                    record->epoch[c]});
  }
  station.provenance = provenance_of(*record);
  return station;
}

std::optional<YearlyFactors> database_yearly_factors(const std::string& constituent, int year) {
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  std::string name = constituent;
  const NV_INT32 index = find_constituent(name.data());
  // The tables are indexed from the first year held: if they start in 1970, 2025 is index 55. Both
  // ends are checked before the lookups.
  const int year_index = year - header.start_year;
  if (index < 0 || year_index < 0 || year_index >= static_cast<int>(header.number_of_years))
    return std::nullopt;
  return YearlyFactors{get_speed(index), get_equilibrium(index, year_index),
                       get_node_factor(index, year_index)};
}
