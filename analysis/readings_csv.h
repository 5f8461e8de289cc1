// The reader of records of readings in CSV with a header line: a time column (ISO 8601
// with an offset or Z, or date and time columns whose zone the header or the caller gives),
// one height column, or a current's speed and direction, or its two components. NOAA's
// CO-OPS exports ("Date,Time (GMT),Predicted (m),...") read as they stand.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/readings.h"

// A record that cannot be read at all (no header, no time column, an ambiguous or missing
// value column, no readings); the message is for the user.
struct ReadingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A clock with daylight saving (an IANA zone), which the reader asks where a wall time
// falls; the zone data are the caller's.
struct ZoneClock {
  std::string name;  // "America/New_York"
  // The instants (UTC seconds, increasing) at which the clock shows `wall_seconds` (seconds
  // since 1970-01-01 00:00 of its own calendar): none in the hour it skips when daylight
  // saving begins, two in the hour it repeats when it ends, else one.
  std::function<std::vector<double>(double wall_seconds)> instants;
};

struct ReadingsOptions {
  std::string value_column;  // a height column by name ("Verified"); empty: the only one
  // A current: speed and direction columns (direction the current flows toward, degrees
  // true), or east and north components; names as the header has them, without units.
  std::string speed_column, direction_column;
  std::string east_column, north_column;
  // The zone of times without one: "UTC", "GMT", "Z" or an offset "+05:30", "-0500", "-5",
  // or, with `zone_named`, a zone's name ("America/New_York"). Without it, a zone the time
  // column's header names in parentheses ("Time (GMT)", "Time (America/New_York)").
  std::string zone;
  // Zones by name; nothing for a name the zone data do not hold. Unset: only UTC and
  // offsets are read.
  std::function<std::optional<ZoneClock>(const std::string& name)> zone_named;
  std::string units;  // the values' units when the header does not name them
};

// Header names are matched ignoring case, blanks and a parenthesised part ("Verified (m)"
// is "verified"); a column name given by the caller must match one so.
ReadingRecord read_readings_csv(const std::string& text, const ReadingsOptions& options);

// A zone text ("UTC", "GMT", "Z", "+05:30", "-0500", "-5") as seconds east of Greenwich.
std::optional<int> zone_offset_seconds(const std::string& zone);
