// Instants as records of readings write them: ISO 8601 date-times with or without an
// offset, and dates and times in separate columns.
#pragma once

#include <optional>
#include <string_view>

// A date-time read from text: its seconds since 1970-01-01 00:00 on its own clock, and the
// offset of that clock (seconds east) when the text gave one ("Z", "+05:30", "-0500", "-05").
struct ReadTime {
  double clock_seconds = 0;
  std::optional<int> offset_seconds;
};

// "2019-08-15T00:06:00Z", "2019-08-15 00:06", "2019/08/15T00:06:30.5+01:00": a date with
// '-' or '/', then 'T' or blanks and a time HH:MM[:SS[.fff]], then an optional offset.
// Nothing when the text is no such date-time or names a day or time that does not exist.
std::optional<ReadTime> read_date_time(std::string_view text);
// A date alone ("2019-08-15", "2019/08/15"): seconds of its 00:00 since 1970-01-01.
std::optional<double> read_date(std::string_view text);
// A time of day alone ("00:06", "00:06:30", "24:00" not taken), with an optional offset:
// seconds since 00:00.
std::optional<ReadTime> read_time_of_day(std::string_view text);
// An offset text: "Z", "+05:30", "-0500", "+05", "-5" (hours up to 14).
std::optional<int> read_offset_seconds(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, day 1..31).
long days_from_civil(int year, int month, int day);
// The date of a day count since 1970-01-01.
struct CivilDate {
  int year, month, day;
};
CivilDate civil_from_days(long days);
