// A record of readings as the analysis takes it: instants in UTC seconds with one value
// (heights) or two (a current's east and north components), sorted, with what the reader
// found on the way (rows refused, repeats dropped, missing values, gaps).
#pragma once

#include <string>
#include <vector>

enum class ReadingKind { height, current };

struct Reading {
  double utc_seconds = 0;
  double value = 0;  // a height; a current's east component
  double north = 0;  // a current's north component; 0 for heights
};

// A row the reader could not take, by its line number in the file (the header is line 1).
struct RejectedRow {
  int line = 0;
  std::string reason;
};

// A stretch with no readings: from the last reading before it to the first after it.
struct ReadingGap {
  double from_utc_seconds = 0;
  double to_utc_seconds = 0;
  long missing_count = 0;  // readings the sampling interval would have put in it
};

struct ReadingRecord {
  ReadingKind kind = ReadingKind::height;
  std::string units;              // "m", "ft", "kn", "m/s", "cm/s"; empty when not named
  std::string value_column;       // the column(s) read, as the header names them
  std::vector<Reading> readings;  // in time order, one per instant
  std::vector<RejectedRow> rejected;
  long repeats_dropped = 0;  // rows that repeated an earlier row's instant and values exactly
  long missing_values = 0;   // rows whose value was "-", empty, "NaN" or "NA"
  bool reordered = false;    // whether the rows came out of time order
  // The zone of the times that carried none, as read ("UTC", "-05:00", "America/New_York");
  // empty when every time carried its own offset.
  std::string zone;
  // Readings of a zone's repeated hour (daylight saving's end) that the file's order placed
  // on the first or the second pass of the clock.
  long repeated_hour_placed = 0;
  double step_seconds = 0;       // the median spacing of the readings
  std::vector<ReadingGap> gaps;  // spacings over 1.5 x the median
};
