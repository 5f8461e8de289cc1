/*
 * Turns a fitted analysis into a station data file in the current directory and enters it in
 * velfit's station list. analysis_station builds the constants and facts, analysis_station_bytes
 * serialises them, and store_analysis_station does the writing under a lock. The phases are kept
 * in two forms: the constants hold local epochs with the sign reversed, the facts hold them as
 * fitted.
 */
#include "tools/velfit/analysis_station.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "analysis/reading_time.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/station_store.h"
#include "forecast/standard_offset.h"
#include "harmonic/constituent_table.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "tools/databases/record_names.h"

namespace {

std::string date_text(double utc_seconds) {
  const CivilDate d = civil_from_days(static_cast<long>(std::floor(utc_seconds / 86400.0)));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

double reduced_degrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument, so -30 is still -30 here and becomes 330.
  if (d < 0) d += 360.0;
  return d;
}

}  // namespace

AnalysisStation analysis_station(const AnalysisResult& result, const VelfitOptions& options,
                                 const std::string& record_name) {
  AnalysisStation station;
  const bool current = result.kind == ReadingKind::current;
  StationConstants& c = station.constants;
  c.station_kind = current ? 1 : 0;
  if (current && result.axis) {
    c.flood_azimuth = std::round(result.axis->flood_azimuth_degrees);
    c.ebb_azimuth = std::round(result.axis->ebb_azimuth_degrees);
    // Rounding can lift 359.6 to 360, which is brought back to 0.
    if (c.flood_azimuth >= 360) c.flood_azimuth -= 360;
    if (c.ebb_azimuth >= 360) c.ebb_azimuth -= 360;
  }
  c.z0 = result.mean;
  c.units_text = result.units == "m" ? "METRIC" : "ENGLISH";
  // The station file's epochs are K', referred to local standard time S hours east:
  // K' = G + speed S (Schureman, 1958, art. 238), stored with the sign reversed.
  // The epochs' standard time: --offset, else the standard offset of --tz, else UTC.
  double offset = 0.0;
  // The option's presence is tested, not its value, so an explicit offset of 0 still overrides the
  // time zone.
  if (options.standard_offset_hours) {
    offset = *options.standard_offset_hours;
  } else if (!options.time_zone.empty()) {
    const auto zone_offset = standard_offset_hours(options.time_zone);
    if (!zone_offset)
      throw std::runtime_error("--tz " + options.time_zone +
                               ": the system has no such time zone; give --offset HOURS");
    offset = *zone_offset;
  }
  const ConstituentSource file_constituents = station_file_constituents();
  for (const FittedConstituent& f : result.constituents) {
    const int k = find_constituent(file_constituents, f.name);
    // The file has places for a set list of constituents. One without a place is reported in
    // left_out and has no part in the file's constants, but it still goes into the facts below.
    if (k < 0) {
      station.left_out.push_back(f.name);
      continue;
    }
    const auto i = static_cast<std::size_t>(k);
    c.amplitude[i] = f.amplitude;
    // A phase of 350 at 30 degrees an hour and offset +1 gives 380, reduced to 20 and stored as
    // -20.
    const double epoch = reduced_degrees(f.phase_degrees + f.speed_degrees_per_hour * offset);
    // Negating 0 would store a negative zero, so that case is written as plain 0.
    c.minus_epoch[i] = epoch == 0 ? 0.0 : -epoch;
  }

  const std::string extension = current ? ".CUR" : ".TID";
  station.file_name = options.store.value_or("STATION") + extension;
  std::string name_and_position = record_station_name(options.name);
  // Padding or cutting the name to its full width makes the position start at its own column.
  name_and_position.resize(record_name_width, ' ');
  if (options.latitude_deg && options.longitude_deg)
    name_and_position += record_position(*options.latitude_deg, *options.longitude_deg);
  c.station_record = station_record_template();
  // record_name_first counts columns from 1, the string from 0. Replacing as many characters as
  // are inserted keeps the later columns in place.
  c.station_record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  set_record_file_name(c.station_record, station.file_name);

  StationFacts& facts = station.facts;
  facts.name = options.name;
  facts.zone = options.time_zone;
  facts.latitude_deg = options.latitude_deg;
  facts.longitude_deg = options.longitude_deg;
  facts.standard_offset_hours = offset;
  facts.datum = options.datum;
  facts.source = "analysis of " + record_name + ", " + date_text(result.start_utc_seconds) +
                 " to " + date_text(result.end_utc_seconds);
  std::string inferred;
  for (const FittedConstituent& f : result.constituents) {
    facts.constituents.push_back({f.name, f.amplitude, f.phase_degrees});
    // Pairs are joined by spaces, as in "P1:K1 K2:S2", the inferred constituent first and its
    // source second.
    if (f.inferred) inferred += (inferred.empty() ? "" : " ") + f.name + ":" + f.inferred_from;
  }
  if (!inferred.empty())
    station.extra_fact_lines.push_back(std::string(inferred_constituents_key) + " " +
                                       escaped_fact_value(inferred));
  return station;
}

std::string analysis_station_bytes(const AnalysisStation& station) {
  std::string bytes =
      station_file_contents_with_facts(station.constants, StationLayout::harmonic, station.facts);
  // The fitted set goes before the end marker, as one more fact line.
  const std::size_t marker = bytes.rfind('\x1A');
  std::string extra;
  for (const std::string& line : station.extra_fact_lines) extra += line + "\r\n";
  bytes.insert(marker == std::string::npos ? bytes.size() : marker, extra);
  return bytes;
}

void store_analysis_station(const AnalysisStation& station, bool replace) {
  // The lock is taken before the check for an existing file and held until the function returns,
  // so another run that takes it cannot claim the name between the check and the write.
  const StoreLock lock = lock_station_directory(".", location::velfit_store_file);
  if (!replace && find_existing_file(station.file_name))
    throw std::runtime_error(station.file_name +
                             " exists: give --replace to replace it, or another --store name");
  // A station stored again under the same record is listed once.
  bool listed = false;
  const std::string title = station_title_of(station.constants.station_record);
  // The earlier result is kept in the test, so a later title that differs does not undo a match.
  for_each_station_title(location::velfit_store_list,
                         [&](const std::string& t) { listed = listed || t == title; });
  StationStore store;
  store.data_file_name = station.file_name;
  store.data_bytes = analysis_station_bytes(station);
  if (!listed) store.list_record = station.constants.station_record;
  const StoreOutcome outcome =
      store_station(lock, store, {location::velfit_store_file, location::velfit_store_list});
  // A failure of the list comes back in the outcome, so it must be thrown here for the caller to
  // learn of it.
  if (outcome.list_failure) throw *outcome.list_failure;
}
