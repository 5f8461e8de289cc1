// The report's clock read for rows in time order: a zone's offset and abbreviation (and
// their texts) found once per offset period instead of through the C library's zone
// functions for every row, and the civil date once per day.
#pragma once

#include <cstdint>
#include <string>

#include "forecast/output_clock.h"

// What a row shows of its instant. The texts stay valid until the next reading.
struct RowReading {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;              // 0 Sunday .. 6 Saturday
  std::int64_t day_number = 0;  // days since 1970-01-01 of the clock's date
  int offset_seconds = 0;
  const std::string* abbreviation = nullptr;  // "PST"
  const std::string* offset = nullptr;        // "-08:00"
};

struct RowClock {
  OutputClock clock;
  // The offset period known: instants from `first` to `last` show `offset_seconds` and
  // `abbreviation` (no change between them).
  bool known = false;
  std::int64_t first = 0, last = 0;
  int offset_seconds = 0;
  std::string abbreviation, offset;
  // The date last read.
  std::int64_t cached_day = INT64_MIN;
  int year = 1970, month = 1, day = 1, weekday = 4;
};

RowClock row_clock(const OutputClock& clock);
// The instant as the clock shows it, the same as read_clock gives. Cheapest for instants in
// increasing order less than an hour apart; any order is read correctly.
RowReading read_row_clock(RowClock& clock, std::int64_t utc_seconds);
