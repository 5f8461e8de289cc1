// The reader of records of readings in CSV with a header line: a time column (ISO 8601
// with an offset or Z, or date and time columns whose zone the header or the caller gives),
// one height column, or a current's speed and direction, or its two components. NOAA's
// CO-OPS exports ("Date,Time (GMT),Predicted (m),...") read as they stand.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "analysis/readings.h"

// A record that cannot be read at all (no header, no time column, an ambiguous or missing
// value column, no readings); the message is for the user.
struct ReadingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ReadingsOptions {
  std::string value_column;  // a height column by name ("Verified"); empty: the only one
  // A current: speed and direction columns (direction the current flows toward, degrees
  // true), or east and north components; names as the header has them, without units.
  std::string speed_column, direction_column;
  std::string east_column, north_column;
  // The zone of times without one: "UTC", "GMT", "Z" or an offset "+05:30", "-0500", "-5".
  std::string zone;
  std::string units;  // the values' units when the header does not name them
};

// Header names are matched ignoring case, blanks and a parenthesised part ("Verified (m)"
// is "verified"); a column name given by the caller must match one so.
ReadingRecord read_readings_csv(const std::string& text, const ReadingsOptions& options);

// A zone text ("UTC", "GMT", "Z", "+05:30", "-0500", "-5") as seconds east of Greenwich.
std::optional<int> zone_offset_seconds(const std::string& zone);
