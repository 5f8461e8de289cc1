/*
 * Turns stations read from a database into StationFacts, with epochs referred to Greenwich, time
 * differences in minutes and, when `metric` is set, amplitudes and level differences scaled by
 * metric_factor. A reference station gets its constituents through fact_constituents; a
 * subordinate one gets differences that point to its reference station instead. Both share
 * set_source for origin and credit.
 */
#include "tools/databases/imported_facts.h"

#include "tools/databases/metric_units.h"
#include "tools/databases/station_conversion.h"
#include "tools/databases/time_offset.h"

namespace {

// The database names a zone as the C library's TZ does (":America/Los_Angeles").
std::string iana_zone(const std::string& time_zone) {
  // Only a leading colon is dropped; a name without one, or an empty one, is returned as it is.
  return !time_zone.empty() && time_zone.front() == ':' ? time_zone.substr(1) : time_zone;
}

// "Mean Lower Low Water"; the database's "Unknown" (its current stations) is no datum.
std::string datum_of(const std::string& datum_name) {
  return datum_name == "Unknown" ? std::string() : datum_name;
}

std::string record_id(int record_number) { return "#" + std::to_string(record_number); }

// Where the station was found, who published it and what it was compiled from.
void set_source(StationFacts& facts, const DatabaseProvenance& provenance, int record_number) {
  facts.source = provenance.database;
  facts.source_id = provenance.id.empty() ? record_id(record_number) : provenance.id;
  facts.licence = provenance.restriction;
  // A credit worded by the source is used as it stands; one is composed below only for records
  // without it.
  if (!provenance.attribution.empty()) {
    facts.attribution = provenance.attribution;
    return;
  }
  // Builds, for example, "Harmonic constants: NOS 9447130 (source), from file.tcd". With neither a
  // station id nor a record source, the attribution is left unset, even if the database name is
  // known.
  std::string credit = provenance.station_id;
  if (!provenance.record_source.empty())
    credit += (credit.empty() ? "" : " ") + ("(" + provenance.record_source + ")");
  if (!credit.empty())
    facts.attribution = "Harmonic constants: " + credit +
                        (provenance.database.empty() ? "" : ", from " + provenance.database);
}

// The encoded value is not a count of minutes: -130 means -1.5 hours and so -90 minutes.
double minutes_of(int hours_and_minutes) { return database_offset_hours(hours_and_minutes) * 60; }

}  // namespace

std::vector<FactConstituent> fact_constituents(const DatabaseStation& station, bool metric) {
  const double factor = metric ? metric_factor(station.level_units) : 1.0;
  std::vector<FactConstituent> constituents;
  for (const DatabaseConstituent& c : station.constituents) {
    // Stations need not come from read_database_station, which already drops zero amplitudes, so
    // they are dropped here too. For the rest, an M2 epoch of 10 degrees at zone -8 becomes 10 +
    // 28.984 x 8 = 241.87 degrees.
    if (c.amplitude == 0) continue;
    // Greenwich is the zone at 0 hours: G = epoch - speed x Z.
    constituents.push_back(
        {c.name, c.amplitude * factor,
         local_epoch_deg(c.epoch_deg, c.speed_deg_per_hour, 0.0, station.zone_offset_hours)});
  }
  return constituents;
}

StationFacts reference_station_facts(const DatabaseStation& station, double local_zone_hours,
                                     bool metric) {
  StationFacts facts;
  facts.name = station.name_utf8;
  facts.zone = iana_zone(station.time_zone);
  facts.latitude_deg = station.latitude_deg;
  facts.longitude_deg = station.longitude_deg;
  // The caller's zone is only recorded; the epochs are shifted by the station's own
  // zone_offset_hours.
  facts.standard_offset_hours = local_zone_hours;
  // Kind 0 is a tide station; other kinds get no datum.
  if (station_kind_of_units(station.level_units) == 0) {
    facts.datum = datum_of(station.datum_name);
    facts.datums = station.datum_levels;
  }
  set_source(facts, station.provenance, station.record_number);
  facts.constituents = fact_constituents(station, metric);
  return facts;
}

StationFacts subordinate_station_facts(const DatabaseSubordinate& sub,
                                       const DatabaseStation& reference, double local_zone_hours,
                                       bool metric) {
  StationFacts facts;
  facts.name = sub.name_utf8;
  facts.zone = iana_zone(sub.time_zone);
  facts.latitude_deg = sub.latitude_deg;
  facts.longitude_deg = sub.longitude_deg;
  facts.standard_offset_hours = local_zone_hours;
  // The reference station's units decide the kind here, as its datum is the one recorded.
  const bool tide = station_kind_of_units(reference.level_units) == 0;
  // A subordinate's heights are above its reference station's datum.
  if (tide) facts.datum = datum_of(reference.datum_name);
  set_source(facts, sub.provenance, sub.record_number);

  // emplace creates the differences inside `facts`, and `d` refers to them, so the assignments
  // below fill the result directly.
  PublishedDifferences& d = facts.differences.emplace();
  d.reference_id = sub.provenance.reference_id.empty() ? record_id(sub.reference_record)
                                                       : sub.provenance.reference_id;
  d.reference_name = reference.name_utf8;
  d.high_time_minutes = minutes_of(sub.high_time_add);
  d.low_time_minutes = minutes_of(sub.low_time_add);
  // The database's 0 is a ratio not given, which is 1.
  d.high_ratio = sub.high_level_multiply == 0 ? 1 : sub.high_level_multiply;
  d.low_ratio = sub.low_level_multiply == 0 ? 1 : sub.low_level_multiply;
  // The factor follows the subordinate's own units, which the level differences are given in. The
  // ratios above have no unit and are not scaled.
  const double factor = metric ? metric_factor(sub.level_units) : 1.0;
  d.high_difference = sub.high_level_add * factor;
  d.low_difference = sub.low_level_add * factor;
  // Without the flag the raw value is only a marker, so the field is left as it was created.
  if (sub.flood_begins_given) d.flood_begins_minutes = minutes_of(sub.flood_begins);
  if (sub.ebb_begins_given) d.ebb_begins_minutes = minutes_of(sub.ebb_begins);
  return facts;
}
