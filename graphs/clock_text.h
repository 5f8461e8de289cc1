// Times on a station's clock as text: a UTC instant shifted by the clock's offset, written as
// an hour and minute, a date, or both.
#pragma once

#include <functional>
#include <string>

// A clock a fixed offset from UTC (local standard time of a station), or one whose offset
// changes (a time zone with daylight saving), with its name for headings ("UTC-8").
struct StationClock {
  double utc_offset_seconds = 0;
  std::string name = "UTC";
  // When set, the offset east of UTC at an instant, in place of utc_offset_seconds.
  std::function<double(double utc_seconds)> offset_at;
  // When set, the clock's abbreviation at an instant ("PST", "PDT"), shown beside its name.
  std::function<std::string(double utc_seconds)> abbreviation_at;
};

// The clock's offset at an instant.
double offset_at(const StationClock& clock, double utc_seconds);

// The civil date and time of an instant on a clock, rounded to the minute.
struct ClockTime {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 0 Sunday .. 6 Saturday
  int hour = 0;
  int minute = 0;
};
ClockTime clock_time(const StationClock& clock, double utc_seconds);

// The UTC instant of 00:00 of a date on a clock (where a change of offset skips it, the
// instant the clock first shows a later time of that date).
double utc_of_clock_midnight(const StationClock& clock, int year, int month, int day);

std::string hour_minute_text(const ClockTime& t);             // "05:07"
std::string date_text(const ClockTime& t);                    // "2024-06-10"
std::string short_date_text(const ClockTime& t);              // "Mon 10 Jun"
std::string month_name(int month);                            // "June"
std::string clock_name_of_offset(double utc_offset_seconds);  // "UTC", "UTC-8", "UTC+5:30"

// The clock's name for a caption over [start, end): its abbreviations there before the name
// ("PST, America/Los_Angeles", "PST/PDT, America/Los_Angeles"), or the name alone when the
// clock has no abbreviations or its abbreviation is its name ("UTC").
std::string clock_caption(const StationClock& clock, double start_utc, double end_utc);
