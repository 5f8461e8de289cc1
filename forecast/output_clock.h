// The clock that times are read on and typed in: UTC, a fixed offset (the station's local
// standard time, as the dialogue shows it), or an IANA zone with its daylight-saving rules
// and abbreviations from the C library's zone data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class ClockKind { utc, fixed_offset, zone };

struct OutputClock {
  ClockKind kind = ClockKind::utc;
  std::string zone;         // the IANA name (ClockKind::zone)
  int offset_seconds = 0;   // east of Greenwich (ClockKind::fixed_offset)
  std::string description;  // "America/Los_Angeles", "UTC", "local standard time (UTC-08:00)"
  // False for the local standard time of a station whose constants do not say which it is
  // (a fixed offset read as 0): its times are that standard time, but no instant of UTC.
  bool offset_known = true;
};

OutputClock utc_clock();
// Local standard time `offset_hours` east, named "LST" in its readings.
OutputClock standard_time_clock(double offset_hours);
// The local standard time that a station's constants refer to when nothing says which it
// is: the times of the constants themselves, named "LST", its offset from UTC unknown.
OutputClock unknown_standard_time_clock();
// Nothing when the system has no such zone.
std::optional<OutputClock> zone_clock(const std::string& zone);

// An instant as the clock shows it.
struct ClockReading {
  int year = 1970, month = 1, day = 1;  // the civil date
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;           // 0 Sunday .. 6 Saturday
  int offset_seconds = 0;    // east of Greenwich at that instant
  std::string abbreviation;  // "PST", "PDT", "UTC", "LST", "+0530" ...
  bool offset_known = true;  // false on unknown_standard_time_clock: offset_seconds means nothing
};
ClockReading read_clock(const OutputClock& clock, std::int64_t utc_seconds);

// The instant at which the clock shows date and time `wall_seconds` (seconds since
// 1970-01-01 00:00 of the clock's own calendar): where the clock shows it twice (the hour
// repeated when daylight saving ends) the first; where never (the hour skipped when it
// begins), the instant the same time after the change's start.
std::int64_t instant_of_clock_time(const OutputClock& clock, std::int64_t wall_seconds);

// "-08:00", "+05:30", "+00:00" for an offset in seconds east.
std::string offset_text(int offset_seconds);

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar; nothing for a
// date that does not exist (2027-02-29).
std::optional<std::int64_t> days_since_1970(int year, int month, int day);
