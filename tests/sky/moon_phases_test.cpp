// Tests of the Moon's principal phases: Meeus's worked examples and published times.
#include "sky/moon_phases.h"

#include <gtest/gtest.h>

#include "sky_test_time.h"

namespace {

// Examples 49.a and 49.b of Meeus, Astronomical Algorithms, 2nd ed.: the new moon of
// 1977 February (k = -283, JDE 2443192.65118, 3h37m42s TD) and the first last quarter of
// 2044 (k = 544.75, JDE 2467636.49186).
TEST(MoonPhases, MeeusExamples49aAnd49b) {
  EXPECT_NEAR(moon_phase_jde(-283.0), 2443192.65118, 2e-5);
  EXPECT_NEAR(moon_phase_jde(544.75), 2467636.49186, 2e-5);
}

// The phases of January 2024 as the US Naval Observatory publishes them, to the minute in UT,
// and Example 49.a in UT (3h37m42s TD less Delta T of 48 s).
TEST(MoonPhases, PublishedTimesWithinAMinute) {
  const struct {
    MoonPhase phase;
    double want;
  } cases[] = {
      {MoonPhase::last_quarter, utc(2024, 1, 4, 3, 30)},
      {MoonPhase::new_moon, utc(2024, 1, 11, 11, 57)},
      {MoonPhase::first_quarter, utc(2024, 1, 18, 3, 53)},
      {MoonPhase::full_moon, utc(2024, 1, 25, 17, 54)},
  };
  const auto phases = moon_phases(utc(2024, 1, 1), utc(2024, 2, 1));
  ASSERT_EQ(phases.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(phases[i].phase, cases[i].phase) << i;
    EXPECT_NEAR(phases[i].utc_seconds, cases[i].want, 60.0) << i;
  }
  const auto feb_1977 = moon_phases(utc(1977, 2, 18), utc(1977, 2, 19));
  ASSERT_EQ(feb_1977.size(), 1u);
  EXPECT_EQ(feb_1977[0].phase, MoonPhase::new_moon);
  EXPECT_NEAR(feb_1977[0].utc_seconds, utc(1977, 2, 18, 3, 36, 54), 10.0);
}

// Over a year the phases come in order, a quarter of a lunation apart (6.5 to 8.5 days), and
// an interval's edges keep exactly those inside it.
TEST(MoonPhases, AYearInOrderAndClippedToTheInterval) {
  const auto year = moon_phases(utc(2025, 1, 1), utc(2026, 1, 1));
  ASSERT_GE(year.size(), 49u);
  for (std::size_t i = 1; i < year.size(); ++i) {
    EXPECT_EQ(static_cast<int>(year[i].phase), (static_cast<int>(year[i - 1].phase) + 1) % 4);
    const double gap_days = (year[i].utc_seconds - year[i - 1].utc_seconds) / 86400.0;
    EXPECT_GT(gap_days, 6.5);
    EXPECT_LT(gap_days, 8.5);
  }
  const double a = year[10].utc_seconds;
  const double b = year[12].utc_seconds;
  const auto inside = moon_phases(a, b);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].utc_seconds, a);
  EXPECT_EQ(inside[1].utc_seconds, year[11].utc_seconds);
}

}  // namespace
