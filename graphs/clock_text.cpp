/*
 * Turns UTC instants into the date and time a station's clock shows, finds the instant of a
 * clock's midnight, and writes the results as labels. Both conversions take their offset through
 * offset_at, so fixed and changing offsets follow one path. An instant becomes a ClockTime,
 * already rounded to the minute, and the date and time texts are made from its fields without
 * consulting the clock again. Captions instead sample the clock's abbreviations over a span.
 */
#include "graphs/clock_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

double offset_at(const StationClock& clock, double utc_seconds) {
  return clock.offset_at ? clock.offset_at(utc_seconds) : clock.utc_offset_seconds;
}

ClockTime clock_time(const StationClock& clock, double utc_seconds) {
  using namespace std::chrono;
  // Rounding comes before the split into day and minute, so it carries: 23:59:30 becomes 00:00 of
  // the next date, weekday included.
  const auto local_minutes = static_cast<long long>(
      std::floor((utc_seconds + offset_at(clock, utc_seconds)) / 60.0 + 0.5));
  // Integer division truncates towards zero, so negative minutes are lowered by 1439 to get the
  // floor: -1 gives day -1 and minute 1439, 23:59 on 31 December 1969.
  const long long day_count = (local_minutes >= 0 ? local_minutes : local_minutes - 1439) / 1440;
  const long long minute_of_day = local_minutes - day_count * 1440;
  const sys_days day_point{days{day_count}};
  const year_month_day ymd{day_point};
  ClockTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.weekday = static_cast<int>(weekday{day_point}.c_encoding());
  t.hour = static_cast<int>(minute_of_day / 60);
  t.minute = static_cast<int>(minute_of_day % 60);
  return t;
}

double utc_of_clock_midnight(const StationClock& clock, int year, int month, int day) {
  using namespace std::chrono;
  const sys_days d{std::chrono::year{year} / static_cast<unsigned>(month) /
                   static_cast<unsigned>(day)};
  const double wall = static_cast<double>(d.time_since_epoch().count()) * 86400.0;
  // The offset at the instant found, taken twice: once from a guess, once from the result.
  const double guess = wall - offset_at(clock, wall);
  const double instant = wall - offset_at(clock, guess);
  // The offsets differ when a change lies between the two candidates. If a clock jumps from UTC-5
  // to UTC-4 at midnight, guess is 05:00 UTC and instant 04:00 UTC, still 23:00 the day before;
  // the later one is the jump itself, when the clock shows 01:00.
  return offset_at(clock, instant) == offset_at(clock, guess) ? instant : std::max(instant, guess);
}

std::string hour_minute_text(const ClockTime& t) {
  char text[8];
  // The remainders bound each field's width, so the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

std::string date_text(const ClockTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
  return text;
}

std::string short_date_text(const ClockTime& t) {
  static constexpr std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Adding 11 maps months 1..12 to indices 0..11 without going negative: 1 gives 0, 12 gives 11.
  return std::string(days[static_cast<std::size_t>(t.weekday % 7)]) + " " + std::to_string(t.day) +
         " " + months[static_cast<std::size_t>((t.month + 11) % 12)];
}

std::string month_name(int month) {
  static constexpr std::array<const char*, 12> names{
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  return names[static_cast<std::size_t>((month + 11) % 12)];
}

std::string clock_name_of_offset(double utc_offset_seconds) {
  const auto minutes = static_cast<long>(std::lround(utc_offset_seconds / 60.0));
  if (minutes == 0) return "UTC";
  const long a = minutes < 0 ? -minutes : minutes;
  // The sign is written apart from the hours, so that -30 minutes keeps it: "UTC-0:30".
  std::string name = std::string("UTC") + (minutes < 0 ? "-" : "+") + std::to_string(a / 60);
  if (a % 60 != 0) {
    char mm[4];
    std::snprintf(mm, sizeof mm, "%02ld", a % 60);
    name += std::string(":") + mm;
  }
  return name;
}

std::string clock_caption(const StationClock& clock, double start_utc, double end_utc) {
  if (!clock.abbreviation_at) return clock.name;
  // Every hour of the span is read, so that a change of abbreviation inside it is seen; each
  // abbreviation is written once, in the order the span meets them.
  std::vector<std::string> seen;
  // The end is exclusive, so the last reading is a second before it; an empty span still reads its
  // start. Over 0 to 9000 the readings fall at 0, 3600, 7200 and 8999.
  const double last = std::max(start_utc, end_utc - 1.0);
  for (double t = start_utc;; t = std::min(t + 3600.0, last)) {
    const std::string a = clock.abbreviation_at(t);
    if (!a.empty() && std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
    if (t >= last) break;
  }
  std::string words;
  for (const auto& a : seen) words += (words.empty() ? "" : "/") + a;
  if (words.empty() || words == clock.name) return clock.name;
  return words + ", " + clock.name;
}
