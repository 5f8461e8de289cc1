// The kind of a station (tide, current, hydraulic current) as read from the number a
// station data file stores, with the words and the file extension that go with it.
#pragma once

#include <string>
#include <string_view>

// The stored number is kept wherever the station is (it is written back unchanged); the
// kind is what the programs decide by.
enum class StationKind {
  invalid,    // below 0 or not a number: neither a tide nor a current station
  tide,       // exactly 0
  current,    // above 0 and not 2 (1 as stored by velcon)
  hydraulic,  // exactly 2: a current whose harmonic sum is the square of the speed
};

// The kind of a stored station kind number: invalid below 0 or for NaN, tide for 0,
// hydraulic for exactly 2, current for any other value.
StationKind station_kind_of(double stored_kind);

// Current or hydraulic current (the current wording of every screen and report).
inline bool is_current(StationKind kind) {
  return kind == StationKind::current || kind == StationKind::hydraulic;
}
// A hydraulic current: the prediction is the signed square root of the harmonic sum.
inline bool is_hydraulic(StationKind kind) { return kind == StationKind::hydraulic; }

// ".TID" for a tide station, ".CUR" for any other kind number (a current station).
std::string_view data_file_extension(StationKind kind);

// Whether a units word names metric units: its first character is "M" or "m" ("METRIC").
bool is_metric_units(std::string_view units_text);

// The unit words the reports print for a units word: "METERS" and "METERS/SEC" for metric
// units, otherwise (an empty word too) "FEET" and "KNOTS".
struct UnitWords {
  std::string height_units;
  std::string current_units;
};
UnitWords unit_words_of(std::string_view units_text);
