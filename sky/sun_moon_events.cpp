/*
 * Gathers the crossings of the sun, civil twilight and the moon, with the moon's phases, into one
 * time-ordered list, and derives from it what kind of day the interval is. Sun and moon reach the
 * shared crossing search as functions from an instant to a place and a standard altitude. Where
 * the list lacks both crossings of a pair, the altitude at the interval's middle tells up from
 * down. Daylight spans come from their own pass over the sun's crossings.
 */
#include "sky/sun_moon_events.h"

#include <algorithm>
#include <utility>

#include "sky/lunar_position.h"
#include "sky/moon_phases.h"
#include "sky/sky_time.h"
#include "sky/solar_position.h"

double moonrise_altitude_deg(double parallax_deg) { return 0.7275 * parallax_deg - 0.5667; }

BodyPlaceAt sun_place(double standard_altitude_deg) {
  return [standard_altitude_deg](double utc_seconds) {
    return BodyPlace{solar_position(julian_centuries_tt(utc_seconds)).equatorial,
                     standard_altitude_deg};
  };
}

BodyPlaceAt moon_place() {
  return [](double utc_seconds) {
    const LunarPosition moon = lunar_position(julian_centuries_tt(utc_seconds));
    // The parallax varies with the Moon's distance, so the standard altitude is worked out afresh
    // at each instant: a parallax of 0.95 degrees gives 0.7275 * 0.95 - 0.5667, about 0.124.
    return BodyPlace{moon.equatorial, moonrise_altitude_deg(moon.parallax_deg)};
  };
}

namespace {

void add_crossings(std::vector<SkyEvent>& events, const BodyPlaceAt& place,
                   const Observer& observer, double start_utc, double end_utc, SkyEventKind rising,
                   SkyEventKind setting) {
  for (const auto& c : altitude_crossings(place, observer, start_utc, end_utc)) {
    events.push_back({c.rising ? rising : setting, c.utc_seconds});
  }
}

bool has(const std::vector<SkyEvent>& events, SkyEventKind kind) {
  return std::any_of(events.begin(), events.end(),
                     [kind](const SkyEvent& e) { return e.kind == kind; });
}

}  // namespace

std::vector<SkyEvent> sky_events(const Observer& observer, double start_utc, double end_utc) {
  std::vector<SkyEvent> events;
  add_crossings(events, sun_place(sunrise_altitude_deg), observer, start_utc, end_utc,
                SkyEventKind::sunrise, SkyEventKind::sunset);
  add_crossings(events, sun_place(civil_twilight_altitude_deg), observer, start_utc, end_utc,
                SkyEventKind::civil_dawn, SkyEventKind::civil_dusk);
  add_crossings(events, moon_place(), observer, start_utc, end_utc, SkyEventKind::moonrise,
                SkyEventKind::moonset);
  for (const auto& p : moon_phases(start_utc, end_utc)) {
    // Relies on SkyEventKind listing the phases consecutively from new_moon in MoonPhase's order:
    // full_moon, 2 there, becomes new_moon + 2.
    events.push_back({static_cast<SkyEventKind>(static_cast<int>(SkyEventKind::new_moon) +
                                                static_cast<int>(p.phase)),
                      p.utc_seconds});
  }
  // The events arrive grouped by source, so they are merged by time here; equal instants follow
  // the enum's order.
  std::stable_sort(events.begin(), events.end(), [](const SkyEvent& a, const SkyEvent& b) {
    if (a.utc_seconds != b.utc_seconds) return a.utc_seconds < b.utc_seconds;
    return a.kind < b.kind;
  });
  return events;
}

SkyDay sky_day(const Observer& observer, double start_utc, double end_utc) {
  return sky_day_of_events(observer, sky_events(observer, start_utc, end_utc), start_utc, end_utc);
}

// `events` must cover this same observer and interval, because a kind absent from it is read as a
// crossing that did not happen.
SkyDay sky_day_of_events(const Observer& observer, std::vector<SkyEvent> events, double start_utc,
                         double end_utc) {
  SkyDay day;
  day.events = std::move(events);
  // Without a crossing the altitude stays on one side, so a single instant speaks for the whole
  // interval.
  const double middle = 0.5 * (start_utc + end_utc);
  if (!has(day.events, SkyEventKind::sunrise) && !has(day.events, SkyEventKind::sunset)) {
    const bool up =
        altitude_above_standard_deg(sun_place(sunrise_altitude_deg), observer, middle) > 0.0;
    day.sun_up_all_day = up;
    day.sun_down_all_day = !up;
  }
  // The Sun above -6 degrees throughout is twilight all night only where it sets: under
  // the midnight sun it is simply up.
  if (!day.sun_up_all_day && !has(day.events, SkyEventKind::civil_dawn) &&
      !has(day.events, SkyEventKind::civil_dusk)) {
    const bool up =
        altitude_above_standard_deg(sun_place(civil_twilight_altitude_deg), observer, middle) > 0.0;
    day.twilight_all_night = up;
    day.dark_all_day = !up;
  }
  const bool moonrise = has(day.events, SkyEventKind::moonrise);
  const bool moonset = has(day.events, SkyEventKind::moonset);
  if (!moonrise && !moonset) {
    const bool up = altitude_above_standard_deg(moon_place(), observer, middle) > 0.0;
    day.moon_up_all_day = up;
    day.moon_down_all_day = !up;
  } else {
    // At least one of the two occurred here, so at most one of these flags is set.
    day.no_moonrise = !moonrise;
    day.no_moonset = !moonset;
  }
  return day;
}

std::vector<TimeSpan> daylight_spans(const Observer& observer, double start_utc, double end_utc,
                                     bool civil_twilight) {
  std::vector<TimeSpan> spans;
  if (!(end_utc > start_utc)) return spans;
  const BodyPlaceAt sun =
      sun_place(civil_twilight ? civil_twilight_altitude_deg : sunrise_altitude_deg);
  // The state at the start decides whether the first span opens there or at a later rising.
  bool up = altitude_above_standard_deg(sun, observer, start_utc) > 0.0;
  double from = start_utc;
  for (const auto& c : altitude_crossings(sun, observer, start_utc, end_utc)) {
    if (c.rising && !up) {
      from = c.utc_seconds;
      up = true;
    } else if (!c.rising && up) {
      // A setting at the very start would give an empty span, which is dropped.
      if (c.utc_seconds > from) spans.push_back({from, c.utc_seconds});
      up = false;
    }
  }
  // A sun still up closes its span at the interval's end; with no crossings at all, that is the
  // whole interval.
  if (up) spans.push_back({from, end_utc});
  return spans;
}
