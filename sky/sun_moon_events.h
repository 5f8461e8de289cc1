// The sun and moon events at a place over an interval: sunrise and sunset, civil twilight,
// moonrise and moonset, the principal moon phases, and the days on which some of them do
// not happen (polar day and night, a day without moonrise).
#pragma once

#include <vector>

#include "sky/altitude_crossings.h"

enum class SkyEventKind {
  civil_dawn,  // the Sun's centre rises through -6 degrees
  sunrise,     // the upper limb rises with standard refraction (centre at -0.8333 degree)
  sunset,
  civil_dusk,
  moonrise,  // the upper limb, with parallax, semidiameter and refraction
  moonset,
  new_moon,
  first_quarter,
  full_moon,
  last_quarter,
};

struct SkyEvent {
  SkyEventKind kind;
  double utc_seconds;
};

// The standard altitudes of the Sun's centre at sunrise and at civil dawn (Meeus,
// Astronomical Algorithms, 2nd ed., ch. 15 and 16), and of the Moon's centre for its
// horizontal parallax pi: h0 = 0.7275 pi - 0.5667 degree (Meeus ch. 15).
inline constexpr double sunrise_altitude_deg = -0.8333;
inline constexpr double civil_twilight_altitude_deg = -6.0;
double moonrise_altitude_deg(double parallax_deg);

// The Sun's and the Moon's places with their standard altitudes, for the rising search.
BodyPlaceAt sun_place(double standard_altitude_deg);
BodyPlaceAt moon_place();

// Every event in [start, end), in time order (ties in the order of the kinds).
std::vector<SkyEvent> sky_events(const Observer& observer, double start_utc, double end_utc);

// What a day (or any interval) holds of the sun and the moon: its events and, when there is
// no crossing, where the body stayed. At most one of the sun's flags and one of the
// moon's holds: under the midnight sun the sun is up all day and nothing is said of
// twilight; a day without moonrise and moonset says whether the moon stayed up or down.
struct SkyDay {
  std::vector<SkyEvent> events;
  bool sun_up_all_day = false;    // polar day: no sunset, no sunrise, Sun up
  bool sun_down_all_day = false;  // polar night: Sun below the horizon throughout
  // The Sun sets (or stays down) but never gets below -6 degrees: no dusk, no dawn. Never
  // with sun_up_all_day.
  bool twilight_all_night = false;
  bool dark_all_day = false;       // the Sun never gets above -6 degrees
  bool moon_up_all_day = false;    // no moonrise and no moonset, the Moon up
  bool moon_down_all_day = false;  // no moonrise and no moonset, the Moon down
  bool no_moonrise = false;        // a moonset but no moonrise
  bool no_moonset = false;         // a moonrise but no moonset
};
SkyDay sky_day(const Observer& observer, double start_utc, double end_utc);
// The same from the events of [start, end) already found (those of a longer search that
// fall in it), so that a report's day notes agree with the events it lists.
SkyDay sky_day_of_events(const Observer& observer, std::vector<SkyEvent> events, double start_utc,
                         double end_utc);

// The daylight intervals in [start, end): from sunrise to sunset, or from civil dawn to civil
// dusk when `civil_twilight`; an interval cut by the start or the end begins or ends there.
struct TimeSpan {
  double start_utc;
  double end_utc;
};
std::vector<TimeSpan> daylight_spans(const Observer& observer, double start_utc, double end_utc,
                                     bool civil_twilight = false);
