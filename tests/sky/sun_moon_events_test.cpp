// Tests of the rising and setting search and of the day's sun and moon events: Meeus's
// worked example, a second method of computing the events, and polar days and nights.
#include "sky/sun_moon_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "sky/lunar_position.h"
#include "sky/sky_time.h"
#include "sky_test_time.h"

namespace {

constexpr double rad = std::numbers::pi / 180.0;

std::optional<double> first_event(const std::vector<SkyEvent>& events, SkyEventKind kind) {
  for (const auto& e : events) {
    if (e.kind == kind) return e.utc_seconds;
  }
  return std::nullopt;
}

// Example 15.a of Meeus, Astronomical Algorithms, 2nd ed.: Venus at Boston (42 deg 20' N,
// 71 deg 05' W) on 1988 March 20, from its apparent places at 0h TD on March 19, 20 and 21
// interpolated (Meeus formula 3.3) and h0 = -0.5667 degree. Meeus finds the setting at
// 2h54m40s UT and the rising at 12h25m26s UT (Delta T = 56 s).
TEST(AltitudeCrossings, MeeusExample15aVenusAtBoston) {
  const double day0 = utc(1988, 3, 20);
  const auto interpolate = [](double y1, double y2, double y3, double n) {
    const double a = y2 - y1;
    const double b = y3 - y2;
    return y2 + n / 2.0 * (a + b + n * (b - a));
  };
  const BodyPlaceAt venus = [&](double t) {
    const double n = (t - day0 + 56.0) / 86400.0;
    return BodyPlace{{interpolate(40.68021, 41.73129, 42.78204, n),
                      interpolate(18.04761, 18.44092, 18.82742, n)},
                     -0.5667};
  };
  const Observer boston{42.3333, -71.0833};
  const auto crossings = altitude_crossings(venus, boston, day0, day0 + 86400.0);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_FALSE(crossings[0].rising);
  EXPECT_NEAR(crossings[0].utc_seconds, utc(1988, 3, 20, 2, 54, 40), 5.0);
  EXPECT_TRUE(crossings[1].rising);
  EXPECT_NEAR(crossings[1].utc_seconds, utc(1988, 3, 20, 12, 25, 26), 5.0);
}

// A second method for the Sun: the Astronomical Almanac's low-precision solar coordinates
// (p. C5, 0.01 degree) and the hour angle of the standard altitude, iterated from local
// noon. Returns the UTC instant of the rising (or setting) on the UTC date of `day0`.
double almanac_sun_event(double day0, const Observer& o, double h0_deg, bool rising) {
  double t = day0 + (12.0 - o.longitude_deg / 15.0) * 3600.0;
  for (int i = 0; i < 8; ++i) {
    const double n = t / 86400.0 + 2440587.5 - 2451545.0;
    const double l = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * rad;
    const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * rad;
    const double eps = (23.439 - 0.0000004 * n) * rad;
    const double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda)) / rad;
    const double delta = std::asin(std::sin(eps) * std::sin(lambda));
    const double phi = o.latitude_deg * rad;
    const double cos_h0 = (std::sin(h0_deg * rad) - std::sin(phi) * std::sin(delta)) /
                          (std::cos(phi) * std::cos(delta));
    const double h0 = std::acos(cos_h0) / rad;
    const double gmst = 280.46061837 + 360.98564736629 * n;
    double hour_angle = std::fmod(gmst + o.longitude_deg - alpha, 360.0);
    if (hour_angle > 180.0) hour_angle -= 360.0;
    if (hour_angle < -180.0) hour_angle += 360.0;
    const double target = rising ? -h0 : h0;
    t += (target - hour_angle) / 360.98564736629 * 86400.0;
  }
  return t;
}

struct SunCase {
  const char* place;
  Observer observer;
  int y;
  unsigned m, d;
};

TEST(SkyEvents, SunriseSunsetAndCivilTwilightAgreeWithTheAlmanacMethod) {
  const SunCase cases[] = {
      {"Boston", {42.3333, -71.0833}, 1988, 3, 20}, {"London", {51.5074, -0.1278}, 2024, 6, 21},
      {"London", {51.5074, -0.1278}, 2024, 12, 21}, {"Sydney", {-33.8688, 151.2093}, 2024, 12, 21},
      {"Quito", {-0.1807, -78.4678}, 2025, 9, 22},  {"Tromso", {69.6492, 18.9553}, 2025, 1, 20},
      {"Cape Horn", {-55.98, -67.27}, 2026, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.place << " " << c.y << "-" << c.m << "-" << c.d);
    const double day0 = utc(c.y, c.m, c.d);
    // The day around local noon, so that each event falls in it once.
    const double from = day0 - c.observer.longitude_deg / 15.0 * 3600.0;
    const auto events = sky_events(c.observer, from, from + 86400.0);
    const struct {
      SkyEventKind kind;
      double h0;
      bool rising;
    } kinds[] = {{SkyEventKind::sunrise, -0.8333, true},
                 {SkyEventKind::sunset, -0.8333, false},
                 {SkyEventKind::civil_dawn, -6.0, true},
                 {SkyEventKind::civil_dusk, -6.0, false}};
    for (const auto& k : kinds) {
      const auto got = first_event(events, k.kind);
      ASSERT_TRUE(got.has_value()) << static_cast<int>(k.kind);
      EXPECT_NEAR(*got, almanac_sun_event(day0, c.observer, k.h0, k.rising), 30.0)
          << static_cast<int>(k.kind);
    }
  }
}

// Published figures: London's longest and shortest days of 2024 (sunrise and sunset to the
// minute in UT, as printed in almanacs and by the Royal Observatory Greenwich: 03:43 and
// 20:21 on June 21, 08:03 and 15:53 on December 21).
TEST(SkyEvents, LondonSolsticesMatchPublishedMinutes) {
  const Observer london{51.5074, -0.1278};
  const struct {
    unsigned m, d;
    int rise_h, rise_m, set_h, set_m;
  } cases[] = {{6, 21, 3, 43, 20, 21}, {12, 21, 8, 3, 15, 53}};
  for (const auto& c : cases) {
    const auto events = sky_events(london, utc(2024, c.m, c.d), utc(2024, c.m, c.d + 1));
    const auto rise = first_event(events, SkyEventKind::sunrise);
    const auto set = first_event(events, SkyEventKind::sunset);
    ASSERT_TRUE(rise && set);
    EXPECT_NEAR(*rise, utc(2024, c.m, c.d, c.rise_h, c.rise_m, 30.0), 60.0) << c.m;
    EXPECT_NEAR(*set, utc(2024, c.m, c.d, c.set_h, c.set_m, 30.0), 60.0) << c.m;
  }
}

// Polar day and night: at Tromso (69.65 N) the Sun's noon altitude at the December solstice is
// 90 - 69.65 - 23.44 = -3.1 degrees, so there is civil twilight but no sunrise; at the June
// solstice its midnight altitude is +3.1 degrees. At Longyearbyen (78.22 N) the December noon
// altitude is -11.7 degrees: no civil twilight either. Under the midnight sun nothing is said
// of twilight: the Sun is up. At Utqiagvik (Barrow, 71.29 N) the June midnight altitude is
// +4.3 degrees. At Reykjavik (64.15 N) the June midnight altitude is -2.4 degrees: the Sun
// sets but civil dusk never comes, twilight all night.
TEST(SkyDay, PolarDayAndNightAreSaid) {
  const Observer tromso{69.6492, 18.9553};
  const Observer longyearbyen{78.2232, 15.6267};
  const Observer barrow{71.2906, -156.7886};
  const Observer reykjavik{64.1466, -21.9426};
  const struct {
    const char* name;
    Observer observer;
    unsigned m;
    bool up, down, twilight_all_night, dark_all_day;
  } cases[] = {
      {"Tromso December", tromso, 12, false, true, false, false},
      {"Tromso June", tromso, 6, true, false, false, false},
      {"Longyearbyen December", longyearbyen, 12, false, true, false, true},
      {"Longyearbyen June", longyearbyen, 6, true, false, false, false},
      {"Barrow June", barrow, 6, true, false, false, false},
  };
  for (const auto& c : cases) {
    const SkyDay day = sky_day(c.observer, utc(2024, c.m, 21), utc(2024, c.m, 22));
    EXPECT_EQ(day.sun_up_all_day, c.up) << c.name;
    EXPECT_EQ(day.sun_down_all_day, c.down) << c.name;
    EXPECT_EQ(day.twilight_all_night, c.twilight_all_night) << c.name;
    EXPECT_EQ(day.dark_all_day, c.dark_all_day) << c.name;
    EXPECT_FALSE(first_event(day.events, SkyEventKind::sunrise)) << c.name;
    EXPECT_FALSE(first_event(day.events, SkyEventKind::sunset)) << c.name;
    const bool civil = !c.twilight_all_night && !c.dark_all_day && !c.up;
    EXPECT_EQ(first_event(day.events, SkyEventKind::civil_dawn).has_value(), civil) << c.name;
    EXPECT_EQ(first_event(day.events, SkyEventKind::civil_dusk).has_value(), civil) << c.name;
  }
  // White nights: a sunset and a sunrise, no civil dusk or dawn.
  const SkyDay white = sky_day(reykjavik, utc(2024, 6, 21), utc(2024, 6, 22));
  EXPECT_TRUE(white.twilight_all_night);
  EXPECT_FALSE(white.sun_up_all_day || white.sun_down_all_day || white.dark_all_day);
  EXPECT_TRUE(first_event(white.events, SkyEventKind::sunset));
  EXPECT_FALSE(first_event(white.events, SkyEventKind::civil_dusk));
  // Daylight over the December day at Tromso is none; over the June day, all of it.
  EXPECT_TRUE(daylight_spans(tromso, utc(2024, 12, 21), utc(2024, 12, 22)).empty());
  const auto june = daylight_spans(tromso, utc(2024, 6, 21), utc(2024, 6, 22));
  ASSERT_EQ(june.size(), 1u);
  EXPECT_EQ(june[0].start_utc, utc(2024, 6, 21));
  EXPECT_EQ(june[0].end_utc, utc(2024, 6, 22));
}

// A second method for the Moon: Meeus's ch. 15 procedure itself, from the Moon's apparent
// places at 0h TD of the day before, the day and the day after, interpolated, with
// h0 = 0.7275 pi - 0.5667 degree and the corrections to m iterated.
std::optional<double> meeus_moon_event(double day0, const Observer& o, bool rising) {
  const double delta_t =
      delta_t_seconds(2000.0 + (day0 / 86400.0 + 2440587.5 - 2451545.0) / 365.25);
  LunarPosition p[3];
  for (int i = 0; i < 3; ++i) {
    const double jde = (day0 + (i - 1) * 86400.0) / 86400.0 + 2440587.5;
    p[i] = lunar_position((jde - 2451545.0) / 36525.0);
  }
  const auto interpolate = [](double y1, double y2, double y3, double n) {
    const double a = y2 - y1;
    const double b = y3 - y2;
    return y2 + n / 2.0 * (a + b + n * (b - a));
  };
  const auto unwrap = [](double a, double ref) {
    while (a - ref > 180.0) a -= 360.0;
    while (a - ref < -180.0) a += 360.0;
    return a;
  };
  const double a2 = p[1].equatorial.right_ascension_deg;
  const double a1 = unwrap(p[0].equatorial.right_ascension_deg, a2);
  const double a3 = unwrap(p[2].equatorial.right_ascension_deg, a2);
  const double h0 = 0.7275 * p[1].parallax_deg - 0.5667;
  const double theta0 = greenwich_apparent_sidereal_deg(day0);
  const double phi = o.latitude_deg * rad;
  const double d2 = p[1].equatorial.declination_deg * rad;
  const double cos_h0 =
      (std::sin(h0 * rad) - std::sin(phi) * std::sin(d2)) / (std::cos(phi) * std::cos(d2));
  if (std::fabs(cos_h0) > 1.0) return std::nullopt;
  const double big_h0 = std::acos(cos_h0) / rad;
  double m0 = (a2 - o.longitude_deg - theta0) / 360.0;
  m0 -= std::floor(m0);
  double m = rising ? m0 - big_h0 / 360.0 : m0 + big_h0 / 360.0;
  m -= std::floor(m);
  for (int i = 0; i < 10; ++i) {
    const double theta = theta0 + 360.985647 * m;
    const double n = m + delta_t / 86400.0;
    const double alpha = interpolate(a1, a2, a3, n);
    const double delta =
        interpolate(p[0].equatorial.declination_deg, p[1].equatorial.declination_deg,
                    p[2].equatorial.declination_deg, n) *
        rad;
    double hour_angle = std::fmod(theta + o.longitude_deg - alpha, 360.0);
    if (hour_angle > 180.0) hour_angle -= 360.0;
    if (hour_angle < -180.0) hour_angle += 360.0;
    const double h = std::asin(std::sin(phi) * std::sin(delta) +
                               std::cos(phi) * std::cos(delta) * std::cos(hour_angle * rad)) /
                     rad;
    m += (h - h0) / (360.0 * std::cos(delta) * std::cos(phi) * std::sin(hour_angle * rad));
  }
  if (m < 0.0 || m >= 1.0) return std::nullopt;
  return day0 + m * 86400.0;
}

TEST(SkyEvents, MoonriseAndMoonsetAgreeWithMeeusInterpolation) {
  const struct {
    const char* place;
    Observer observer;
  } places[] = {{"Boston", {42.3333, -71.0833}},
                {"Sydney", {-33.8688, 151.2093}},
                {"Singapore", {1.29, 103.85}}};
  int compared = 0;
  for (const auto& place : places) {
    for (unsigned d = 1; d <= 28; d += 3) {
      const double day0 = utc(2024, 3, d);
      const auto events = sky_events(place.observer, day0, day0 + 86400.0);
      for (bool rising : {true, false}) {
        const auto want = meeus_moon_event(day0, place.observer, rising);
        const auto got =
            first_event(events, rising ? SkyEventKind::moonrise : SkyEventKind::moonset);
        // Meeus's single-root procedure finds one event a day; a day may hold none.
        if (!want || !got) continue;
        EXPECT_NEAR(*got, *want, 30.0) << place.place << " March " << d << " rising " << rising;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 45);
}

// The Moon rises about 50 minutes later each day, so about once a month a day has no
// moonrise: the one before rises late in the evening and the one after just after midnight.
TEST(SkyDay, ADayWithoutMoonriseIsSaid) {
  const Observer boston{42.3333, -71.0833};
  const double clock_offset = -5.0 * 3600.0;  // Eastern Standard Time
  int days_without = 0;
  for (unsigned d = 1; d <= 31; ++d) {
    const double start = utc(2024, 1, d) - clock_offset;
    const SkyDay day = sky_day(boston, start, start + 86400.0);
    if (!day.no_moonrise) continue;
    ++days_without;
    const SkyDay before = sky_day(boston, start - 86400.0, start);
    const SkyDay after = sky_day(boston, start + 86400.0, start + 2.0 * 86400.0);
    const auto late = first_event(before.events, SkyEventKind::moonrise);
    const auto early = first_event(after.events, SkyEventKind::moonrise);
    ASSERT_TRUE(late && early) << "January " << d;
    EXPECT_GT(*late, start - 2.0 * 3600.0) << "January " << d;
    EXPECT_LT(*early, start + 86400.0 + 2.0 * 3600.0) << "January " << d;
  }
  EXPECT_EQ(days_without, 1);
}

// Far north the Moon stays up for days while its declination is high and down while it is
// low: at Utqiagvik (71.29 N) a Moon north of about +19 degrees never sets. A day without
// moonrise and moonset says which, checked against the Moon's altitude every five minutes
// of the day; the two "no" flags are never set together.
TEST(SkyDay, ADayWithoutMoonriseAndMoonsetSaysWhetherTheMoonIsUp) {
  const Observer barrow{71.2906, -156.7886};
  const double clock_offset = -9.0 * 3600.0;  // Alaska Standard Time
  int up_days = 0, down_days = 0;
  for (unsigned d = 1; d <= 31; ++d) {
    const double start = utc(2027, 1, d) - clock_offset;
    const SkyDay day = sky_day(barrow, start, start + 86400.0);
    EXPECT_FALSE(day.no_moonrise && day.no_moonset) << "January " << d;
    EXPECT_FALSE(day.moon_up_all_day && day.moon_down_all_day) << "January " << d;
    const bool crossed = first_event(day.events, SkyEventKind::moonrise).has_value() ||
                         first_event(day.events, SkyEventKind::moonset).has_value();
    EXPECT_EQ(day.moon_up_all_day || day.moon_down_all_day, !crossed) << "January " << d;
    if (crossed) continue;
    int above = 0, below = 0;
    for (double t = start; t <= start + 86400.0; t += 300.0)
      (altitude_above_standard_deg(moon_place(), barrow, t) > 0 ? above : below) += 1;
    EXPECT_EQ(day.moon_up_all_day, below == 0) << "January " << d;
    EXPECT_EQ(day.moon_down_all_day, above == 0) << "January " << d;
    up_days += day.moon_up_all_day;
    down_days += day.moon_down_all_day;
  }
  EXPECT_GE(up_days, 3);
  EXPECT_GE(down_days, 3);
}

}  // namespace
