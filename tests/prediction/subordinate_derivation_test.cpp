// The arithmetic of a station derived from a reference station by differences.
#include "prediction/subordinate_derivation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/failure.h"
#include "support/test_support.h"

namespace {

using namespace constituent;

// Published constituent speeds, degrees per hour (NOS, Schureman's Table 2).
constexpr double published_M2 = 28.9841042, published_S2 = 30.0, published_K1 = 15.0410686,
                 published_O1 = 13.9430356, published_M4 = 57.9682084, published_M8 = 115.9364166;

// The tolerance is half a unit of the seventh decimal, so each rate must round to the published
// figure.
TEST(SubordinateDifferences, ElementRatesAtTheSpeedEpoch) {
  ElementRates r = element_rates_at_speed_epoch();
  EXPECT_NEAR(r.s, 0.5490165, 5e-8);
  EXPECT_NEAR(r.h, 0.0410686, 5e-8);
  EXPECT_NEAR(r.p, 0.0046418, 5e-8);
  EXPECT_NEAR(r.p1, 0.0000020, 5e-8);
}

// The lunar constituents are allowed the rounding of published speeds, but S2 is exactly 30
// degrees an hour and gets 1e-12. M8 runs at four times the speed of M2 and carries four times its
// error, hence 4 x 5e-7 = 2e-6.
TEST(SubordinateDifferences, ConstituentSpeedsAtTheSpeedEpoch) {
  auto speed = constituent_speeds_at_speed_epoch();
  EXPECT_NEAR(speed[M2], 28.9841042, 5e-7);
  EXPECT_NEAR(speed[M4], 57.9682085, 5e-7);
  EXPECT_NEAR(speed[S2], published_S2, 1e-12);
  EXPECT_NEAR(speed[K1], published_K1, 5e-7);
  EXPECT_NEAR(speed[O1], published_O1, 5e-7);
  EXPECT_NEAR(speed[M8], published_M8, 2e-6);
}

// The phases are picked to reach the edges of the range: M2 at -10 passes 0 with a small negative
// time difference, K1 at -355 starts near the lower end, and M4 at 30 starts outside it.
StationConstants reference_station() {
  StationConstants s;
  s.z0 = 2.345;
  s.amplitude[M2] = 1.5;
  s.minus_epoch[M2] = -10;
  s.amplitude[S2] = 0.4;
  s.minus_epoch[S2] = -200;
  s.amplitude[K1] = 0.3;
  s.minus_epoch[K1] = -355;
  s.amplitude[O1] = 0.2;
  s.minus_epoch[O1] = -100;
  s.amplitude[M4] = 0.05;
  s.minus_epoch[M4] = 30;  // a stored value outside [-360, 0)
  s.amplitude[M8] = 0.01;
  s.minus_epoch[M8] = 0;
  return s;
}

// With t = -1.5 the M2 phase goes to -10 + 43.476 = 33.476, which is positive and becomes
// -326.524, while S2 goes to -155 and is left alone.
TEST(SubordinateDifferences, EqualTimeDifferencesOnlyShiftPhases) {
  struct Case {
    double t_hours;
    double want_M2, want_S2, want_K1, want_O1, want_M4;
  };
  // minus-epoch - speed * t, with 360 subtracted once where it became positive; M4 then
  // kept in size and brought into [-360, 0).
  const Case cases[] = {
      {1.0, -10 - published_M2, -200 - 30, -355 - published_K1, -100 - published_O1,
       30 - published_M4},
      {-1.5, -10 + 1.5 * published_M2 - 360, -200 + 45, -355 + 1.5 * published_K1,
       -100 + 1.5 * published_O1, 30 + 1.5 * published_M4 - 360},
      {0.0, -10, -200, -355, -100, 30 - 360},
  };
  auto speed = constituent_speeds_at_speed_epoch();
  for (const Case& c : cases) {
    // Equal high and low differences make the half difference 0. Its sine is then 0 and its cosine
    // 1, so the gain is exactly 0 and the divisor exactly 1, and both can be compared without a
    // tolerance.
    TimeDifferenceTerms terms = time_difference_terms(c.t_hours, c.t_hours, speed);
    EXPECT_EQ(terms.mean_time_difference, c.t_hours);
    EXPECT_EQ(terms.m4_gain, 0);
    EXPECT_EQ(terms.m2_divisor, 1);
    StationConstants s = reference_station();
    // The shift has to come before M4 is brought into range. In the reverse order M4 at t = 1
    // would go from 30 to -330 and then to -387.97, instead of the -27.97 wanted here.
    shift_phases(s, speed, terms.mean_time_difference);
    apply_m2_and_m4(s, terms);
    // Leaves room for the computed speeds differing from the published ones by up to 5e-7 degrees
    // an hour, multiplied by up to 1.5 hours.
    const double tol = 2e-6;
    EXPECT_NEAR(s.minus_epoch[M2], c.want_M2, tol) << "t " << c.t_hours;
    EXPECT_NEAR(s.minus_epoch[S2], c.want_S2, tol) << "t " << c.t_hours;
    EXPECT_NEAR(s.minus_epoch[K1], c.want_K1, tol) << "t " << c.t_hours;
    EXPECT_NEAR(s.minus_epoch[O1], c.want_O1, tol) << "t " << c.t_hours;
    EXPECT_NEAR(s.minus_epoch[M4], c.want_M4, tol) << "t " << c.t_hours;
    // Division by a divisor of exactly 1 changes nothing, so M2 is compared exactly. M4 is
    // recomputed and may pick up rounding.
    EXPECT_EQ(s.amplitude[M2], 1.5);
    EXPECT_NEAR(s.amplitude[M4], 0.05, 1e-15);
  }
}

// A tide whose highs and lows are shifted by different times is no longer a plain cosine. The M4
// made here carries that distortion, and M2 is divided by the divisor to go with it.
TEST(SubordinateDifferences, UnequalTimeDifferencesMakeM4) {
  // High +1:00, low 0:00: half difference 0.5 h, M2 phase shift 14.4920521 degrees and
  // M4 phase shift 28.9841042 degrees. By hand (sin, cos of those angles):
  // gain = 0.5 * 0.2502457 / 0.8747542 = 0.1430377,
  // divisor = 0.9681824 + 0.5 * 0.2502457 * 0.4845670 / 0.8747542 = 1.0374937.
  auto speed = constituent_speeds_at_speed_epoch();
  TimeDifferenceTerms terms = time_difference_terms(1.0, 0.0, speed);
  EXPECT_NEAR(terms.mean_time_difference, 0.5, 1e-15);
  EXPECT_NEAR(terms.half_time_difference, 0.5, 1e-15);
  EXPECT_NEAR(terms.m4_gain, 0.1430377, 5e-7);
  EXPECT_NEAR(terms.m2_divisor, 1.0374937, 5e-7);

  // M2 1.0 at minus-epoch -90 and no M4: the new M4 has amplitude 0.1430377 / 1.0374937
  // and the phase 2 * (-90) - 90 = -270 degrees.
  StationConstants s;
  // M4 is left at amplitude 0, so what comes out is the added part alone and can be checked
  // without combining two waves.
  s.amplitude[M2] = 1.0;
  s.minus_epoch[M2] = -90;
  apply_m2_and_m4(s, terms);
  EXPECT_NEAR(s.amplitude[M2], 1 / 1.0374937, 5e-7);
  EXPECT_NEAR(s.amplitude[M4], 0.1430377 / 1.0374937, 5e-7);
  // -270 already lies in [-360, 0), so no turn is added or taken away.
  EXPECT_NEAR(s.minus_epoch[M4], -270, 1e-9);
}

// Highs raised by 0.5 and lows lowered by 0.3 move the mean level by (0.5 - 0.3) / 2 = 0.1, which
// goes to z0, and widen the half range by (0.5 + 0.3) / 2 = 0.4, which goes to M2 alone.
TEST(SubordinateDifferences, HeightDifferences) {
  StationConstants s = reference_station();
  apply_height_differences(s, 0.5, -0.3);
  EXPECT_NEAR(s.z0, 2.345 + 0.1, 1e-12);
  EXPECT_NEAR(s.amplitude[M2], 1.5 + 0.4, 1e-12);
  EXPECT_EQ(s.amplitude[S2], 0.4);
}

// The ratio is the sum of the subordinate flood and ebb speeds over that of the reference: (2.4 +
// 1.2) / (1 + 2) = 1.2. A hydraulic current is the root of its harmonic sum, so doubling the speed
// takes amplitudes 2 squared = 4 times as large.
TEST(SubordinateDifferences, CurrentSpeedRatios) {
  struct Case {
    double sub_flood, sub_ebb, ref_flood, ref_ebb, kind, want;
  };
  const Case cases[] = {
      {2, 1, 1.5, 1.5, 2, 1},  // hydraulic: 1 squared
      {3, 3, 1.5, 1.5, 2, 4},  // hydraulic: 2 squared
      {3, 3, 1.5, 1.5, 1, 2},  // plain current
      {2.4, 1.2, 1.0, 2.0, 1, 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(current_amplitude_ratio(c.sub_flood, c.sub_ebb, c.ref_flood, c.ref_ebb,
                                        station_kind_of(c.kind)),
                c.want, 1e-12)
        << c.sub_flood << "+" << c.sub_ebb << " over " << c.ref_flood << "+" << c.ref_ebb;
  }
}

TEST(SubordinateDifferences, ZeroDivisorsFailWithCode11) {
  // Runs one step and requires a Failure with the division code. A step that returns normally is
  // reported too, so a quotient of infinity cannot pass unnoticed.
  auto expect_division_by_zero = [](auto&& step, const char* what) {
    try {
      step();
      ADD_FAILURE() << what << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, failure_code::division_by_zero) << what;
    }
  };
  expect_division_by_zero([] { range_ratio(3, 0); }, "zero reference range");
  // Neither speed is 0 here; the divisor is their sum, 1.5 - 1.5 = 0.
  expect_division_by_zero([] { current_amplitude_ratio(1, 1, 1.5, -1.5, StationKind::current); },
                          "reference speeds adding up to 0");
  expect_division_by_zero(
      [] {
        StationConstants s;
        TimeDifferenceTerms terms;
        // The divisor is set by hand, which reaches the check in apply_m2_and_m4 without having to
        // find time differences that produce it.
        terms.m2_divisor = 0;
        apply_m2_and_m4(s, terms);
      },
      "zero M2 divisor");
}

// A negative phase is not brought back into [-360, 0) by shift_phases, however far it has moved,
// so a long time difference can outgrow the column of the station file.
TEST(SubordinateDifferences, NineHourMeanDifferenceOverflowsTheM8Field) {
  // M8 moves by about -115.9364 * 9 = -1043.43 degrees and stays there.
  StationConstants s;
  s.amplitude[M8] = 0.1;
  s.minus_epoch[M8] = 0;
  shift_phases(s, constituent_speeds_at_speed_epoch(), 9.0);
  // The M8 speed may be off by 2e-6 degrees an hour, which nine hours turn into 1.8e-5.
  EXPECT_NEAR(s.minus_epoch[M8], -published_M8 * 9, 2e-5);
  // The "%" marks a number too wide for its field, printed in full rather than cut off. One
  // decimal remains, so -1043.43 is written as -1043.4.
  EXPECT_EQ(station_line_constituent(s.amplitude[M8], s.minus_epoch[M8], StationLayout::derived),
            " 0.100   %-1043.4");

  // The whole file read back gives the value of the "%" form.
  s.station_record = "\"NINE HOURS\"";
  s.units_text = "ENGLISH";
  // The parser has to accept the "%" in front of the number. What comes back is the printed
  // -1043.4, and the 0.03 degrees lost in rounding are gone for good.
  StationConstants back = parse_station_file(station_file_contents(s, StationLayout::derived), 0);
  EXPECT_NEAR(back.minus_epoch[M8], -1043.4, 1e-9);
  EXPECT_NEAR(back.amplitude[M8], 0.1, 1e-12);
}

// The derivation without a console: each reference fixture as its file reads back and the
// differences of one velcon dialogue case give that case's expected file (worked out apart
// from the program, by make_expected.py).
TEST(DeriveSubordinateStation, GivesTheExpectedFilesWithoutADialogue) {
  struct Case {
    const char* reference;
    const char* expected;
    StationDifferences differences;
  };
  // Builds differences given as heights; heights_as_ratio keeps its default.
  auto heights = [](double high_time, double low_time, double high, double low) {
    StationDifferences d;
    d.high_time_difference_hours = high_time;
    d.low_time_difference_hours = low_time;
    d.high_height_difference = high;
    d.low_height_difference = low;
    return d;
  };
  // Sets one time difference for both high and low water, so no M4 arises from the times. The
  // heights then follow from the ranges, in the case below 3 / 2 = 1.5.
  auto ratio = [](double time, double range, double mean_tide_level, double reference_range) {
    StationDifferences d;
    d.high_time_difference_hours = d.low_time_difference_hours = time;
    d.heights_as_ratio = true;
    d.subordinate_range = range;
    d.subordinate_mean_tide_level = mean_tide_level;
    d.reference_range = reference_range;
    return d;
  };
  // Current stations reuse the high and low water time fields and give speeds and azimuths in
  // place of heights.
  auto current = [](double high_time, double low_time, double flood, double flood_azimuth,
                    double ebb, double ebb_azimuth, double reference_flood, double reference_ebb) {
    StationDifferences d;
    d.high_time_difference_hours = high_time;
    d.low_time_difference_hours = low_time;
    d.subordinate_flood_speed = flood;
    d.subordinate_flood_azimuth = flood_azimuth;
    d.subordinate_ebb_speed = ebb;
    d.subordinate_ebb_azimuth = ebb_azimuth;
    d.reference_flood_speed = reference_flood;
    d.reference_ebb_speed = reference_ebb;
    return d;
  };
  const Case cases[] = {
      {"SEAPORT.TID", "SUBPORT.TID", heights(1, 0.5, 0.5, -0.3)},
      {"INFER.TID", "RATIO.TID", ratio(-0.5, 3, 2, 2)},
      {"RACE.CUR", "SUBRACE.CUR", current(0.75, -0.5, 2.4, 50, 1.2, 230, 1.5, 1.5)},
      {"CANAL.CUR", "SUBCANAL.CUR", current(0, 0, 3, 15, 3, 195, 1.5, 1.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string want = read_file_bytes(fixture_path(std::string("velcon/") + c.expected));
    // The reference goes through the parser, so the derivation starts from the rounded values a
    // real file holds.
    const StationConstants reference =
        parse_station_file(read_file_bytes(fixture_path(std::string("velcon/") + c.reference)), 0);
    StationConstants derived = derive_subordinate_station(reference, c.differences);
    const StationConstants want_station = parse_station_file(want, 0);
    // The title and the units word are copied from the expected file, so the comparison below says
    // nothing about them and judges the derived numbers and their layout.
    derived.station_record = want_station.station_record;
    derived.units_text = want_station.units_text;
    // Compares whole files byte for byte, so a last digit rounded differently or a shifted column
    // fails as well.
    EXPECT_EQ(station_file_contents(derived, StationLayout::derived), want);
  }
}

}  // namespace
