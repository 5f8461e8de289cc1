// The import of subordinate stations: the database's differences turned into the answers
// of velcon's differences path, the reference's mean extremes, the comparison with the
// reference's moved extremes, metric units and the record names of stations that would
// share one; all against hand computation.
#include "tools/velimport/subordinate_import.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"
#include "tools/databases/station_conversion.h"

namespace {

using namespace constituent;

TEST(DatabaseOffsetHours, HoursTimesHundredPlusMinutesWithOneSign) {
  const struct {
    int encoded;
    double hours;
  } cases[] = {{105, 1 + 5 / 60.0}, {-130, -1.5},          {0, 0}, {-5, -5 / 60.0}, {1000, 10},
               {-1045, -10.75},     {1259, 12 + 59 / 60.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(database_offset_hours(c.encoded), c.hours) << c.encoded;
}

StationConstants reference_of_kind(double kind) {
  StationConstants s;
  s.station_kind = kind;
  s.flood_azimuth = kind == 0 ? 0 : 10;
  s.ebb_azimuth = kind == 0 ? 0 : 190;
  s.z0 = kind == 0 ? 3.0 : 0.1;
  s.amplitude[M2] = 2.0;
  s.minus_epoch[M2] = -100;
  s.amplitude[K1] = 0.5;
  s.minus_epoch[K1] = -200;
  return s;
}

DatabaseSubordinate subordinate(int high_time, int low_time) {
  DatabaseSubordinate sub;
  sub.name_utf8 = "Testcove";
  sub.level_units = "feet";
  sub.high_time_add = high_time;
  sub.low_time_add = low_time;
  return sub;
}

// Time differences with the zones, and each height path, worked by hand.
TEST(PlanSubordinate, TideStationsByRatioDifferenceOrNeither) {
  // Ratio: +1:05 and +0:45 after the reference, one zone east of it (UTC-5 against UTC-6):
  // 2.0833 and 1.75 hours of clock time. Mean high 6.0 and low 1.0 at the reference become
  // 5.4 and 0.8: ranges 4.6 and 5.0, mean tide level 3.1.
  DatabaseSubordinate ratio = subordinate(105, 45);
  ratio.high_level_multiply = 0.9;
  ratio.low_level_multiply = 0.8;
  SubordinatePlan plan = plan_subordinate(ratio, reference_of_kind(0), {6.0, 1.0}, -5, -6, false);
  EXPECT_NEAR(plan.differences.high_time_difference_hours, 2 + 5 / 60.0, 1e-12);
  EXPECT_NEAR(plan.differences.low_time_difference_hours, 1.75, 1e-12);
  EXPECT_TRUE(plan.differences.heights_as_ratio);
  EXPECT_NEAR(plan.differences.subordinate_range, 4.6, 1e-12);
  EXPECT_NEAR(plan.differences.subordinate_mean_tide_level, 3.1, 1e-12);
  EXPECT_NEAR(plan.differences.reference_range, 5.0, 1e-12);

  // One ratio of 1 and one of 0 (which means 1) still make a ratio station when the other
  // differs: 1.0 x 6.0 and 0.5 x 1.0.
  DatabaseSubordinate one_sided = subordinate(0, 0);
  one_sided.high_level_multiply = 0;
  one_sided.low_level_multiply = 0.5;
  plan = plan_subordinate(one_sided, reference_of_kind(0), {6.0, 1.0}, -6, -6, false);
  EXPECT_TRUE(plan.differences.heights_as_ratio);
  EXPECT_NEAR(plan.differences.subordinate_range, 5.5, 1e-12);
  EXPECT_NEAR(plan.differences.subordinate_mean_tide_level, 3.25, 1e-12);

  // Height differences +0.5 and -0.3 ft, stored in metres: 0.1524 and -0.09144; -0:30 both.
  DatabaseSubordinate added = subordinate(-30, -30);
  added.high_level_add = 0.5;
  added.low_level_add = -0.3;
  plan = plan_subordinate(added, reference_of_kind(0), {6.0, 1.0}, -6, -6, true);
  EXPECT_FALSE(plan.differences.heights_as_ratio);
  EXPECT_DOUBLE_EQ(plan.differences.high_time_difference_hours, -0.5);
  EXPECT_DOUBLE_EQ(plan.differences.low_time_difference_hours, -0.5);
  EXPECT_NEAR(plan.differences.high_height_difference, 0.1524, 1e-15);
  EXPECT_NEAR(plan.differences.low_height_difference, -0.09144, 1e-15);

  // Neither: ratios of 1, no additions: the difference path with 0 and 0.
  DatabaseSubordinate neither = subordinate(10, 20);
  neither.high_level_multiply = neither.low_level_multiply = 1;
  plan = plan_subordinate(neither, reference_of_kind(0), {6.0, 1.0}, -6, -6, false);
  EXPECT_FALSE(plan.differences.heights_as_ratio);
  EXPECT_EQ(plan.differences.high_height_difference, 0);
  EXPECT_EQ(plan.differences.low_height_difference, 0);
}

TEST(PlanSubordinate, CurrentAndHydraulicStations) {
  // Flood x0.8 and ebb x0.5 of a reference averaging 2.0 and 1.5 knots: 1.6 and 0.75; the
  // flood direction the database's, the ebb direction (361, none) the reference's 190.
  DatabaseSubordinate current = subordinate(-15, 30);
  current.level_units = "knots";
  current.high_level_multiply = 0.8;
  current.low_level_multiply = 0.5;
  current.flood_direction_deg = 45;
  current.ebb_direction_deg = 361;
  current.flood_begins = -40;
  current.flood_begins_given = true;
  current.ebb_begins = 105;
  current.ebb_begins_given = true;
  SubordinatePlan plan = plan_subordinate(current, reference_of_kind(1), {2.0, 1.5}, -5, -5, false);
  const StationDifferences& d = plan.differences;
  EXPECT_DOUBLE_EQ(d.high_time_difference_hours, -0.25);
  EXPECT_DOUBLE_EQ(d.low_time_difference_hours, 0.5);
  EXPECT_DOUBLE_EQ(d.subordinate_flood_speed, 1.6);
  EXPECT_DOUBLE_EQ(d.subordinate_ebb_speed, 0.75);
  EXPECT_EQ(d.subordinate_flood_azimuth, 45);
  EXPECT_EQ(d.subordinate_ebb_azimuth, 190);
  EXPECT_EQ(d.reference_flood_speed, 2.0);
  EXPECT_EQ(d.reference_ebb_speed, 1.5);
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(plan.notes[0],
            "slack offsets left out (a station file cannot hold them): flood begins -0:40, ebb "
            "begins +1:05");

  // Hydraulic: flood x1.2 of 3.0 and ebb x1 of 2.0 knots: 3.6 and 2.0. The derived amplitudes
  // go with the square of the speed ratio, (5.6/5)^2 = 1.2544; with equal time differences M2
  // keeps that amplitude and Z0 is the permanent current (3.6 - 2.0)/2 = 0.8 knots.
  DatabaseSubordinate hydraulic = subordinate(20, 20);
  hydraulic.level_units = "knots^2";
  hydraulic.high_level_multiply = 1.2;
  hydraulic.low_level_multiply = 1;
  hydraulic.flood_direction_deg = 100;
  hydraulic.ebb_direction_deg = 280;
  plan = plan_subordinate(hydraulic, reference_of_kind(2), {3.0, 2.0}, -5, -5, false);
  EXPECT_DOUBLE_EQ(plan.differences.subordinate_flood_speed, 3.6);
  EXPECT_DOUBLE_EQ(plan.differences.subordinate_ebb_speed, 2.0);
  const StationConstants derived =
      derive_subordinate_station(reference_of_kind(2), plan.differences);
  EXPECT_NEAR(derived.amplitude[M2], 2.0 * 1.2544, 1e-12);
  EXPECT_NEAR(derived.amplitude[K1], 0.5 * 1.2544, 1e-12);
  EXPECT_NEAR(derived.z0, 0.8, 1e-12);
  EXPECT_EQ(derived.station_kind, 2);
  EXPECT_EQ(derived.flood_azimuth, 100);
  EXPECT_EQ(derived.ebb_azimuth, 280);
}

TEST(PlanSubordinate, TimeDifferencesTwoAndAHalfHoursApartAreRefused) {
  // +2:00 and -0:30 are exactly 2.5 hours apart; +1:59 and -0:30 are 2.483 hours apart.
  EXPECT_THROW(plan_subordinate(subordinate(200, -30), reference_of_kind(0), {6, 1}, 0, 0, false),
               ImportError);
  EXPECT_NO_THROW(
      plan_subordinate(subordinate(159, -30), reference_of_kind(0), {6, 1}, 0, 0, false));
  EXPECT_THROW(check_subordinate_importable(subordinate(-100, 150)), ImportError);
}

// S2 alone (node factor 1, 30 degrees an hour exactly): every high is z0 + A and every low
// z0 - A; a current's floods z0 + A and ebbs A - z0 as speeds; a hydraulic current's the
// root of the amplitude in knots squared, plus or minus z0.
TEST(MeanExtremes, OfASolarTideAndCurrents) {
  const struct {
    double kind, z0, amplitude, high, low;
  } cases[] = {{0, 2.0, 1.5, 3.5, 0.5}, {1, 0.5, 2.0, 2.5, 1.5}, {2, 0.25, 4.0, 2.25, 1.75}};
  for (const auto& c : cases) {
    StationConstants s;
    s.station_kind = c.kind;
    s.z0 = c.z0;
    s.amplitude[S2] = c.amplitude;
    s.minus_epoch[S2] = -75;
    const ExtremeMeans means = mean_extremes(s);
    EXPECT_NEAR(means.high, c.high, 1e-6) << "kind " << c.kind;
    EXPECT_NEAR(means.low, c.low, 1e-6) << "kind " << c.kind;
    EXPECT_EQ(predicted_extremes(s, mean_year_start_day, 1).size(), 4u)
        << "two highs, two lows a day";
  }
}

TEST(CompareWithReference, MovesTheReferenceExtremesByTheDifferences) {
  // The derived station is the reference one hour later with heights x0.5: S2's minus-epoch
  // 30 degrees lower, its amplitude and Z0 halved.
  StationConstants reference;
  reference.z0 = 2;
  reference.amplitude[S2] = 1;
  reference.minus_epoch[S2] = -40;
  StationConstants derived = reference;
  derived.minus_epoch[S2] = -70;
  derived.amplitude[S2] = 0.5;
  derived.z0 = 1;
  SubordinatePlan plan;
  plan.ratio_heights = true;
  plan.high_multiply = plan.low_multiply = 0.5;
  plan.high_shift_hours = plan.low_shift_hours = 1;
  Agreement a = compare_with_reference(derived, reference, plan);
  EXPECT_EQ(a.compared, 124);  // 31 days of two highs and two lows
  EXPECT_LT(a.largest_minutes, 0.5);
  EXPECT_LT(a.largest_height, 1e-6);
  // Not moved, the reference's extremes are an hour away and the heights as they were.
  plan.high_shift_hours = plan.low_shift_hours = 0;
  a = compare_with_reference(derived, reference, plan);
  EXPECT_NEAR(a.median_minutes, 60, 0.5);
  // Shifted by height differences instead: +1 on the highs, -1 on the lows of the reference.
  plan.ratio_heights = false;
  plan.high_multiply = plan.low_multiply = 1;
  plan.high_shift_hours = plan.low_shift_hours = 1;
  plan.high_add = -1.5;  // 3 - 1.5 = 1.5 is the derived high
  plan.low_add = -0.5;   // 1 - 0.5 = 0.5 is the derived low
  a = compare_with_reference(derived, reference, plan);
  EXPECT_LT(a.largest_height, 1e-6);
  // A derived curve six hours after the reference: each moved high (an hour after the
  // reference's) has the derived highs 5 and 7 hours away, beyond 3 hours: nothing pairs.
  derived.minus_epoch[S2] = -40 - 180;
  a = compare_with_reference(derived, reference, plan);
  EXPECT_EQ(a.compared, 0);
  EXPECT_EQ(a.unpaired, 124);
}

// Metric storage against the database's units: feet by 0.3048, knots by 1852/3600, the
// amplitudes of a hydraulic station by the square of that and its Z0 by the factor itself.
TEST(ConvertToMetric, AgainstTheDatabaseUnits) {
  const double knot = 1852.0 / 3600.0;
  const struct {
    const char* units;
    double kind, amplitude_factor, z0_factor;
  } cases[] = {{"feet", 0, 0.3048, 0.3048},
               {"meters", 0, 1, 1},
               {"knots", 1, knot, knot},
               {"knots^2", 2, knot * knot, knot}};
  for (const auto& c : cases) {
    StationConstants s = reference_of_kind(c.kind);
    const StationConstants before = s;
    convert_to_metric(s, c.units);
    EXPECT_DOUBLE_EQ(s.amplitude[M2], before.amplitude[M2] * c.amplitude_factor) << c.units;
    EXPECT_DOUBLE_EQ(s.amplitude[K1], before.amplitude[K1] * c.amplitude_factor) << c.units;
    EXPECT_DOUBLE_EQ(s.z0, before.z0 * c.z0_factor) << c.units;
    EXPECT_EQ(s.minus_epoch, before.minus_epoch) << c.units;
    EXPECT_EQ(s.flood_azimuth, before.flood_azimuth) << c.units;
    EXPECT_EQ(s.units_text, "METRIC") << c.units;
  }
}

}  // namespace
