// The conversion of a database reference station into a station data file of this system:
// kind, units word, the 37 constituents by their database names and the epochs moved to the
// station's local standard time (the record's name and the file name, the zone offsets and
// the metric units each have a file of their own, included here).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast/standard_offset.h"
#include "harmonic/constituent_table.h"
#include "prediction/station_kind.h"
#include "stationfiles/station_file.h"
#include "tools/databases/database_station.h"
#include "tools/databases/metric_units.h"
#include "tools/databases/record_names.h"

// The database's names of the 37 constituents, in the constituent order of the station
// files ("Lmbda2" is "LDA2", "(2N)2" is "2N2", "(MK)3" is "MK3" ...).
extern const std::array<std::string_view, constituent_count> database_constituent_names;

// Station kind from the database's level units: 0 tide (feet, meters), 1 current (knots),
// 2 hydraulic current (knots^2, whose harmonic sum is a squared current); nothing for
// units this system cannot hold.
std::optional<int> station_kind_of_units(std::string_view level_units);
// "METRIC" for metres, "ENGLISH" for feet and knots.
std::string units_word_of(std::string_view level_units);
// "tide", "current" or "hydraulic current".
std::string kind_words(int station_kind);

// The epoch K' (degrees, in [0, 360)) for local standard time L, from an epoch referred to
// the meridian Z (both in hours east of Greenwich): K' = epoch + speed x (L - Z). The phase of
// a constituent at clock time t of a zone Z is speed x t + V0 - epoch; the same instant is
// t + (L - Z) on the clock of zone L, so the epoch for zone L grows by speed x (L - Z).
double local_epoch_deg(double epoch_deg, double speed_deg_per_hour, double local_zone_hours,
                       double epoch_zone_hours);

// The azimuth stored for a current station whose direction the database does not give
// (its own mark for that, outside 0 to 360).
inline constexpr int unknown_direction_deg = 361;

// The station data file's fields for a database station (a direction not given is stored
// as unknown_direction_deg). `local_zone_hours` is the
// standard offset of the station's time zone (hours east); `record` the station record.
StationConstants convert_station(const DatabaseStation& station, double local_zone_hours,
                                 const std::string& record);

// The database constituents with an amplitude that the 37 constituents do not include.
std::vector<DatabaseConstituent> constituents_left_out(const DatabaseStation& station);

// The local standard offset (hours east) the imported epochs are referred to: the system
// zone's standard offset, or, when the system lacks the zone, the database's meridian (with
// a note saying so).
double import_zone_hours(const std::string& time_zone, double database_zone_hours,
                         std::vector<std::string>& notes);

// A reference station's constants as stored: converted, in metres when `metric`.
StationConstants imported_constants(const DatabaseStation& station, double local_zone_hours,
                                    const std::string& record, bool metric);
