/*
 * Turns a station file into the form the predictions use. Loading reads the file, translates its
 * outcome, refuses a kind that cannot be worded, and only then converts the fields; each early
 * return leaves the station unfilled except for its name and the short-file mark.
 */
#include "prediction/station_data.h"

#include "stationfiles/station_record.h"

StationData station_data_of(const StationConstants& file, std::string_view data_file_name) {
  StationData station;
  station.data_file_name = std::string(data_file_name);
  station.file_too_short = 0;
  station.flood_azimuth = file.flood_azimuth;
  station.ebb_azimuth = file.ebb_azimuth;
  station.z0 = file.z0;
  station.station_kind = file.station_kind;
  for (int k = 0; k < constituent_count; ++k) {
    station.amplitude[k] = file.amplitude[k];
    // A stored -30 becomes an epoch of 30. Code that takes epochs back to the file's form has to
    // turn the sign again.
    station.epoch[k] = -file.minus_epoch[k];
  }
  station.station_title = station_title_of(file.station_record);
  station.units_text = file.units_text;
  UnitWords words = unit_words_of(station.units_text);
  station.height_units = std::move(words.height_units);
  station.current_units = std::move(words.current_units);
  return station;
}

LoadedStationData load_station(std::string_view data_file_name, int location) {
  LoadedStationData result;
  // Set before the file is read, so that the early returns below still carry the name.
  result.station.data_file_name = std::string(data_file_name);
  const LoadedStation file = load_station_file(data_file_name, location);
  switch (file.outcome) {
    case LoadOutcome::cannot_open:
      result.outcome = StationLoad::cannot_open;
      return result;
    case LoadOutcome::too_short:
      result.outcome = StationLoad::too_short;
      result.station.file_too_short = 1;
      return result;
    case LoadOutcome::loaded:
      break;
  }
  // A kind below 0 (or not a number) is neither a tide nor a current station: nothing could
  // word its values, so such a file is refused as a whole.
  if (station_kind_of(file.station.station_kind) == StationKind::invalid) {
    result.outcome = StationLoad::invalid_kind;
    return result;
  }
  // This replaces the whole station, including the name set above, so the name is passed in again.
  result.station = station_data_of(file.station, data_file_name);
  result.outcome = StationLoad::loaded;
  return result;
}
