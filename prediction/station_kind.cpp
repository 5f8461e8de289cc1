/*
 * Maps a stored kind number to a kind, and kinds and units words to the text that goes with them,
 * without keeping any state.
 */
#include "prediction/station_kind.h"

StationKind station_kind_of(double stored_kind) {
  // Written as a negated comparison because every comparison with NaN is false; a plain "below 0"
  // test would let NaN through to current.
  if (!(stored_kind >= 0)) return StationKind::invalid;
  if (stored_kind == 0) return StationKind::tide;
  if (stored_kind == 2) return StationKind::hydraulic;
  return StationKind::current;
}

std::string_view data_file_extension(StationKind kind) {
  return kind == StationKind::tide ? ".TID" : ".CUR";
}

bool is_metric_units(std::string_view units_text) {
  return !units_text.empty() && (units_text[0] == 'M' || units_text[0] == 'm');
}

UnitWords unit_words_of(std::string_view units_text) {
  if (is_metric_units(units_text)) return {"METERS", "METERS/SEC"};
  return {"FEET", "KNOTS"};
}
