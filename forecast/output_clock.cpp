/*
 * Turns UTC instants into the date and time a clock shows, and clock times back into instants.
 * read_clock finds the clock's offset at the instant, adds it, and splits the sum into civil
 * fields as if it were UTC. Offsets of a named zone come from the C library through the process's
 * TZ setting, which stays at the zone last read. The way back has no instant to look an offset up
 * by, so it tries the offsets from either side of the wall time and checks each by reading it
 * back.
 */
#include "forecast/output_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "forecast/standard_offset.h"

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// The C library reads zones through TZ; the zone last set is kept, so that a run of
// readings on one clock sets it once.
void use_zone(const std::string& zone) {
  const std::string wanted = ":" + zone;
  const char* now = std::getenv("TZ");
  // Compared with the environment itself rather than a remembered name, so a TZ changed elsewhere
  // in the process is noticed and set again.
  if (now && wanted == now) return;
  setenv("TZ", wanted.c_str(), 1);
  tzset();
}

ClockReading civil_reading(std::int64_t wall_seconds) {
  std::int64_t days = wall_seconds / seconds_per_day;
  std::int64_t rest = wall_seconds % seconds_per_day;
  // Division rounds toward zero, so an instant before 1970 needs its day moved back: -1 gives day
  // 0 and rest -1, which become day -1 and 86399, or 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  ClockReading r;
  r.year = static_cast<int>(date.year());
  r.month = static_cast<int>(static_cast<unsigned>(date.month()));
  r.day = static_cast<int>(static_cast<unsigned>(date.day()));
  r.hour = static_cast<int>(rest / 3600);
  r.minute = static_cast<int>(rest % 3600 / 60);
  r.second = static_cast<int>(rest % 60);
  // days % 7 lies in -6..6; adding 11 (Thursday's 4 plus 7) keeps the sum positive. Day -1 gives
  // 10 % 7 = 3, a Wednesday.
  r.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return r;
}

int zone_offset_at(const std::string& zone, std::int64_t utc_seconds, std::string* abbreviation) {
  use_zone(zone);
  const std::time_t instant = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  if (abbreviation) *abbreviation = local.tm_zone ? local.tm_zone : "";
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace

std::string offset_text(int offset_seconds) {
  const int magnitude = std::abs(offset_seconds) / 60;
  char text[16];
  // The sign comes from the whole offset, as the hours alone would lose it: -1800 gives "-00:30".
  std::snprintf(text, sizeof text, "%c%02d:%02d", offset_seconds < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return text;
}

OutputClock utc_clock() { return {ClockKind::utc, "", 0, "UTC"}; }

OutputClock standard_time_clock(double offset_hours) {
  OutputClock clock;
  clock.kind = ClockKind::fixed_offset;
  clock.offset_seconds = static_cast<int>(std::lround(offset_hours * 3600));
  clock.description = "local standard time (UTC" + offset_text(clock.offset_seconds) + ")";
  return clock;
}

OutputClock unknown_standard_time_clock() {
  OutputClock clock = standard_time_clock(0);
  clock.description =
      "local standard time of the station's constants (its offset from UTC is not known)";
  clock.offset_known = false;
  return clock;
}

std::optional<OutputClock> zone_clock(const std::string& zone) {
  if (!system_has_zone(zone)) return std::nullopt;
  OutputClock clock;
  clock.kind = ClockKind::zone;
  clock.zone = zone;
  clock.description = zone;
  return clock;
}

ClockReading read_clock(const OutputClock& clock, std::int64_t utc_seconds) {
  int offset = clock.offset_seconds;
  std::string abbreviation = clock.kind == ClockKind::utc ? "UTC" : "LST";
  if (clock.kind == ClockKind::zone)
    offset = zone_offset_at(clock.zone, utc_seconds, &abbreviation);
  ClockReading reading = civil_reading(utc_seconds + offset);
  reading.offset_seconds = offset;
  reading.abbreviation = abbreviation;
  reading.offset_known = clock.offset_known;
  return reading;
}

std::int64_t instant_of_clock_time(const OutputClock& clock, std::int64_t wall_seconds) {
  if (clock.kind != ClockKind::zone) return wall_seconds - clock.offset_seconds;
  // The offsets a day before and after hold the two sides of any change near it.
  const int before = zone_offset_at(clock.zone, wall_seconds - seconds_per_day, nullptr);
  const int after = zone_offset_at(clock.zone, wall_seconds + seconds_per_day, nullptr);
  // The larger offset gives the earlier instant, so a repeated time yields its first showing. With
  // -25200 before and -28800 after, 01:30 is tried as 08:30 UTC, then as 09:30 UTC.
  const std::int64_t first = wall_seconds - std::max(before, after);
  const std::int64_t second = wall_seconds - std::min(before, after);
  for (const std::int64_t candidate : {first, second})
    if (candidate + zone_offset_at(clock.zone, candidate, nullptr) == wall_seconds)
      return candidate;
  // Skipped: the time after the change's start by as much as the wall time is past it.
  return wall_seconds - before;
}

std::optional<std::int64_t> days_since_1970(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // The month is tested as an int because chrono::month holds just a small unsigned number; ok()
  // then checks the day against the month's length.
  if (month < 1 || month > 12 || day < 1 || !date.ok()) return std::nullopt;
  return std::chrono::sys_days{date}.time_since_epoch().count();
}
