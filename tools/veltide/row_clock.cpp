#include "tools/veltide/row_clock.h"

#include <chrono>

namespace {

constexpr std::int64_t seconds_per_day = 86400;
// How far apart two readings of a zone may be for the instants between them to be taken as
// showing the same offset: no zone changes its offset twice within an hour.
constexpr std::int64_t longest_probe_step = 3600;

void start_period(RowClock& c, std::int64_t at, const ClockReading& reading) {
  c.known = true;
  c.first = c.last = at;
  c.offset_seconds = reading.offset_seconds;
  c.abbreviation = reading.abbreviation;
  // A local time whose offset is not known is written without one (as iso_time does).
  c.offset = reading.offset_known ? offset_text(reading.offset_seconds) : "";
}

bool same_period(const RowClock& c, const ClockReading& reading) {
  return reading.offset_seconds == c.offset_seconds && reading.abbreviation == c.abbreviation;
}

// Makes the known period hold `t` (or end where the next begins, before `t`).
void settle_zone_period(RowClock& c, std::int64_t t) {
  if (c.known && t >= c.first && t <= c.last) return;
  if (!c.known || t < c.first || t - c.last > longest_probe_step) {
    start_period(c, t, read_clock(c.clock, t));
    return;
  }
  // Less than an hour past the period: a reading an hour past its end extends it, or the
  // change between is found to the second.
  const std::int64_t probe = c.last + longest_probe_step;
  const ClockReading ahead = read_clock(c.clock, probe);
  if (same_period(c, ahead)) {
    c.last = probe;
    return;
  }
  std::int64_t same = c.last,
               changed = probe;  // the change is after `same`, at or before `changed`
  while (changed - same > 1) {
    const std::int64_t middle = same + (changed - same) / 2;
    if (same_period(c, read_clock(c.clock, middle))) {
      same = middle;
    } else {
      changed = middle;
    }
  }
  if (t <= same) {
    c.last = same;
    return;
  }
  start_period(c, changed, read_clock(c.clock, changed));
  c.last = probe;
}

}  // namespace

RowClock row_clock(const OutputClock& clock) {
  RowClock c;
  c.clock = clock;
  if (clock.kind != ClockKind::zone) {
    // A fixed offset: one period for ever.
    start_period(c, 0, read_clock(clock, 0));
    c.first = INT64_MIN;
    c.last = INT64_MAX;
  }
  return c;
}

RowReading read_row_clock(RowClock& c, std::int64_t utc_seconds) {
  if (c.clock.kind == ClockKind::zone) settle_zone_period(c, utc_seconds);
  const std::int64_t wall = utc_seconds + c.offset_seconds;
  std::int64_t days = wall / seconds_per_day;
  std::int64_t rest = wall % seconds_per_day;
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  if (days != c.cached_day) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    c.year = static_cast<int>(date.year());
    c.month = static_cast<int>(static_cast<unsigned>(date.month()));
    c.day = static_cast<int>(static_cast<unsigned>(date.day()));
    c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    c.cached_day = days;
  }
  RowReading r;
  r.year = c.year;
  r.month = c.month;
  r.day = c.day;
  r.weekday = c.weekday;
  r.day_number = days;
  r.hour = static_cast<int>(rest / 3600);
  r.minute = static_cast<int>(rest % 3600 / 60);
  r.second = static_cast<int>(rest % 60);
  r.offset_seconds = c.offset_seconds;
  r.abbreviation = &c.abbreviation;
  r.offset = &c.offset;
  return r;
}
