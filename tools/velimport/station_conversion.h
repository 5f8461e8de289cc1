// The conversion of a database reference station into a station data file of this system:
// kind, units word, the 37 constituents by their database names, epochs moved to the
// station's local standard time, and the station record's name, position and file name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harmonic/constituent_table.h"
#include "prediction/station_kind.h"
#include "stationfiles/station_file.h"
#include "tools/velimport/database_station.h"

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

// Whether the system's zone data (TZDIR, else /usr/share/zoneinfo) hold the IANA zone `zone`
// (without a leading ":"): the C library takes an unknown name for UTC without a word.
bool system_has_zone(const std::string& zone);

// The year whose 15 January and 15 July are tried for a date without daylight saving: the
// station files hold standard time, and the offset of a fixed year keeps an import
// reproducible whatever day it runs on.
inline constexpr int standard_offset_year = 2020;
// The standard (not daylight-saving) offset of a system time zone in hours east, from the
// C library's zone data: the smaller of its offsets on 15 January and 15 July of `year`;
// nothing when the system has no such zone.
std::optional<double> standard_offset_hours(std::string_view time_zone,
                                            int year = standard_offset_year);

// Metric storage: heights in metres (a foot is 0.3048 m), currents in metres per second (a
// knot is 1852/3600 m/s). The factor for a height or speed in `level_units`, and the
// factor for the amplitudes (a hydraulic current's, in knots squared, by its square).
inline constexpr double metres_per_foot = 0.3048;
inline constexpr double metres_per_second_per_knot = 1852.0 / 3600.0;
double metric_factor(std::string_view level_units);
double metric_amplitude_factor(std::string_view level_units);
// A converted station's constants in metres: amplitudes by metric_amplitude_factor, Z0 (a
// height, or a hydraulic station's permanent current in knots) by metric_factor, and the
// units word METRIC. A station already in metres is left as it is.
void convert_to_metric(StationConstants& station, std::string_view level_units);

// The station name for positions 2 to 41 of the station record, in CP437: as in the
// database when it fits 40 characters; otherwise state names and common words are
// abbreviated ("California" CA, "Island" I. ...) one kind after another until it fits, and
// what is still too long is cut at 40. Characters CP437 lacks become "?", and a quotation
// mark (which would end the record early when read back) becomes an apostrophe.
// Not padded.
std::string record_station_name(std::string_view name_utf8);
// The position in the record template's form " __°__._'N ___°__._'W" (21 CP437
// characters, degree sign 0xF8), rounded to a tenth of a minute, S and E where the
// hemisphere is south or east.
std::string record_position(double latitude_deg, double longitude_deg);
// Positions 2 to 62 of the record: the name padded with blanks to 40, then the position.
// With a record_name_suffix, the name is cut to leave room for it and the suffix follows.
std::string record_name_and_position(const DatabaseStation& station);

// A data file name of at most 8 characters made from the station name: the letters and
// digits before the first comma or parenthesis, in capitals ("Seattle, Puget Sound" gives
// SEATTLE, "San Francisco, ..." SANFRANC); "STATION" when there are none.
std::string file_name_base(std::string_view name_utf8);
// The n-th candidate (n >= 1) for a unique name: the base itself, then the base cut short
// enough to end in n (SEATTLE2, SANFRAN2, ..., SANFRA10).
std::string file_name_candidate(std::string_view base, int n);

// The station data file's fields for a database station. `local_zone_hours` is the
// standard offset of the station's time zone (hours east); `record` the station record.
StationConstants convert_station(const DatabaseStation& station, double local_zone_hours,
                                 const std::string& record);

// The database constituents with an amplitude that the 37 constituents do not include.
std::vector<DatabaseConstituent> constituents_left_out(const DatabaseStation& station);
