#include "tools/databases/station_conversion.h"

#include "harmonic/angles.h"
#include "tools/databases/fixed_decimals.h"

const std::array<std::string_view, constituent_count> database_constituent_names = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};

std::optional<int> station_kind_of_units(std::string_view level_units) {
  if (level_units == "feet" || level_units == "meters") return 0;
  if (level_units == "knots") return 1;
  if (level_units == "knots^2") return 2;
  return std::nullopt;
}

std::string units_word_of(std::string_view level_units) {
  return level_units == "meters" ? "METRIC" : "ENGLISH";
}

std::string kind_words(int station_kind) {
  switch (station_kind) {
    case 0:
      return "tide";
    case 1:
      return "current";
    default:
      return "hydraulic current";
  }
}

double local_epoch_deg(double epoch_deg, double speed_deg_per_hour, double local_zone_hours,
                       double epoch_zone_hours) {
  return reduce_degrees(epoch_deg + speed_deg_per_hour * (local_zone_hours - epoch_zone_hours));
}

StationConstants convert_station(const DatabaseStation& station, double local_zone_hours,
                                 const std::string& record) {
  StationConstants out;
  const int kind = station_kind_of_units(station.level_units).value_or(0);
  out.station_kind = kind;
  // Directions as the database gives them (degrees true). A tide station has none: 0, as
  // typed constants of a tide station hold. A current station's direction that is not
  // given (the database's 361) is stored as 361, which velmar shows as unknown; 0 would
  // read as north.
  auto azimuth = [&](int direction_deg) {
    if (kind == 0) return 0.0;
    return direction_deg < 0 || direction_deg > 360 ? double(unknown_direction_deg)
                                                    : double(direction_deg);
  };
  out.flood_azimuth = azimuth(station.flood_direction_deg);
  out.ebb_azimuth = azimuth(station.ebb_direction_deg);
  // The mean level above the chart datum (tide), or the permanent current (current;
  // knots for a hydraulic station too, added after the root as the prediction does).
  out.z0 = station.datum_offset;
  for (int k = 0; k < constituent_count; ++k) {
    for (const auto& c : station.constituents) {
      if (c.name != database_constituent_names[k] || c.amplitude == 0) continue;
      out.amplitude[k] = c.amplitude;
      const double epoch_deg = local_epoch_deg(c.epoch_deg, c.speed_deg_per_hour, local_zone_hours,
                                               station.zone_offset_hours);
      // The file holds the epoch with its sign reversed (the "-k'" column of the constant
      // sheet); 0 stays 0 rather than becoming -0.
      out.minus_epoch[k] = epoch_deg == 0 ? 0.0 : -epoch_deg;
    }
  }
  out.station_record = record;
  out.units_text = units_word_of(station.level_units);
  return out;
}

std::vector<DatabaseConstituent> constituents_left_out(const DatabaseStation& station) {
  std::vector<DatabaseConstituent> left_out;
  for (const auto& c : station.constituents) {
    bool known = false;
    for (auto name : database_constituent_names) known = known || c.name == name;
    if (!known && c.amplitude != 0) left_out.push_back(c);
  }
  return left_out;
}

double import_zone_hours(const std::string& time_zone, double database_zone_hours,
                         std::vector<std::string>& notes) {
  // Local standard time of the station's zone; when the system does not know the zone,
  // the meridian the database's epochs refer to is kept, and the user is told.
  if (const auto offset = standard_offset_hours(time_zone)) return *offset;
  notes.push_back("the system has no time zone \"" + time_zone +
                  "\": times are for the database's meridian, UTC" +
                  (database_zone_hours < 0 ? "" : "+") + fixed(database_zone_hours, 2));
  return database_zone_hours;
}

StationConstants imported_constants(const DatabaseStation& station, double local_zone_hours,
                                    const std::string& record, bool metric) {
  StationConstants constants = convert_station(station, local_zone_hours, record);
  if (metric) convert_to_metric(constants, station.level_units);
  return constants;
}
