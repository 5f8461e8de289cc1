// A station as loaded for prediction: the fields of its station data file, with the epochs
// in the sign the prediction takes, its title and its unit words; and the load of a station
// data file by name.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "harmonic/constituent_table.h"
#include "prediction/station_kind.h"
#include "stationfiles/station_file.h"

struct StationData {
  std::string data_file_name;  // the name the station was loaded by, as typed
  double file_too_short = 0;   // 1 when the last file opened was shorter than 144 bytes
  double flood_azimuth = 0, ebb_azimuth = 0;  // degrees true
  double z0 = 0;  // mean level (tide) or permanent current (current), station units
  // The kind number as stored (0 tide, 1 current, 2 hydraulic current), kept so that it can
  // be written back unchanged; kind_of gives the kind the programs decide by.
  double station_kind = 0;
  std::array<double, constituent_count> amplitude{};  // station units, constituent order
  std::array<double, constituent_count> epoch{};      // degrees: K', minus the stored minus-epoch
  std::string station_title;                          // the record's text between its quotes
  std::string units_text;                             // the units word as stored
  std::string height_units = "FEET";                  // unit_words_of(units_text)
  std::string current_units = "KNOTS";
};

// The kind the station's stored number gives (see station_kind_of).
inline StationKind kind_of(const StationData& station) {
  return station_kind_of(station.station_kind);
}

// The station of a data file's fields: every epoch is the stored minus-epoch with its sign
// turned (the one place that turns it), the title is the record's text between its quotes,
// the unit words follow from the units word; file_too_short is 0.
StationData station_data_of(const StationConstants& file, std::string_view data_file_name = {});

// The outcome of loading a station data file by name.
enum class StationLoad {
  loaded,
  cannot_open,   // no such file, or a name that names none (failure codes 53, 52)
  too_short,     // fewer than 144 bytes
  invalid_kind,  // the kind number is below 0 or not a number
};
struct LoadedStationData {
  StationLoad outcome = StationLoad::cannot_open;
  StationData station;  // the whole station when loaded; otherwise only data_file_name and
                        // file_too_short (1 for too_short) are set
};

// Loads the station data file named exactly `data_file_name` (no extension is added) from
// the current directory. A file that ends before its 80 items throws Failure 62 at
// `location`; any other failure but those of cannot_open throws too.
LoadedStationData load_station(std::string_view data_file_name, int location);
