// The windows of a predicted curve against a scan of the curve at a one-second step: tides
// above and below a height, with daylight and a minimum duration, currents under a speed.
#include "prediction/value_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "common/locations.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/interval_prediction.h"
#include "prediction/station_data.h"
#include "sky/sun_moon_events.h"
#include "stationfiles/station_file.h"

namespace {

const std::string stations_dir = std::string(VELMAR_FIXTURES) + "/../../stations/";

PredictionTerms station_terms(const std::string& file, double start_day_number, double days) {
  std::ifstream in(stations_dir + file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const StationConstants constants = parse_station_file(text, 0);
  const StationData station = station_data_of(constants, file);
  return predict_interval(station, start_day_number,
                          middle_day_number_of(start_day_number, start_day_number + days))
      .terms;
}

// The windows as a one-second scan of the condition sees them: runs of seconds whose value
// meets it (and that lie in daylight when asked), a run at the first or last second clipped.
std::vector<ValueWindow> scanned_windows(const PredictionTerms& terms, double end_hours,
                                         const WindowRule& rule,
                                         const std::vector<HourSpan>* daylight) {
  std::vector<ValueWindow> runs;
  const long seconds = std::lround(end_hours * 3600.0);
  bool inside = false;
  for (long s = 0; s < seconds; ++s) {
    const double h = static_cast<double>(s) / 3600.0;
    const double v = evaluate_tide(terms, h).tide_value;
    bool holds = rule.condition == WindowCondition::above   ? v > rule.threshold
                 : rule.condition == WindowCondition::below ? v < rule.threshold
                                                            : std::fabs(v) < rule.threshold;
    if (holds && daylight != nullptr) {
      bool lit = false;
      for (const auto& span : *daylight) lit = lit || (h >= span.start_hours && h < span.end_hours);
      holds = lit;
    }
    if (holds && !inside) runs.push_back({h, h, s == 0, false});
    if (holds) runs.back().end_hours = static_cast<double>(s + 1) / 3600.0;
    inside = holds;
  }
  if (inside) runs.back().clipped_end = true;
  std::erase_if(runs, [&rule](const ValueWindow& w) {
    return w.end_hours - w.start_hours < rule.minimum_hours;
  });
  return runs;
}

struct WindowCase {
  const char* name;
  const char* file;
  double latitude_deg, longitude_deg, clock_hours;  // the station's place and clock (UTC+)
  WindowRule rule;
  bool daylight;
};

TEST(ValueWindows, AgreeWithAOneSecondScanWithinAMinute) {
  // Three days from 2024-06-10 00:00 local standard time (Julian day 2460471.5).
  const double start_day = 2460471.5;
  const double days = 3;
  const double end_hours = days * 24.0;
  const WindowCase cases[] = {
      {"Seattle above 8 ft",
       "SEATTLE.TID",
       47.6,
       -122.34,
       -8,
       {WindowCondition::above, 8.0, 0},
       false},
      {"Seattle below 2 ft",
       "SEATTLE.TID",
       47.6,
       -122.34,
       -8,
       {WindowCondition::below, 2.0, 0},
       false},
      {"Seattle above 6 ft by day",
       "SEATTLE.TID",
       47.6,
       -122.34,
       -8,
       {WindowCondition::above, 6.0, 0},
       true},
      {"Seattle below 4 ft for 3 h",
       "SEATTLE.TID",
       47.6,
       -122.34,
       -8,
       {WindowCondition::below, 4.0, 3.0},
       false},
      {"Seattle above 9 ft by day for 1.5 h",
       "SEATTLE.TID",
       47.6,
       -122.34,
       -8,
       {WindowCondition::above, 9.0, 1.5},
       true},
      {"Boston above 5 ft",
       "BOSTON.TID",
       42.35,
       -71.05,
       -5,
       {WindowCondition::above, 5.0, 0},
       false},
      {"San Diego under 0.5 kn",
       "SANDIEGO.CUR",
       32.7,
       -117.2,
       -8,
       {WindowCondition::speed_under, 0.5, 0},
       false},
      {"San Diego under 1 kn by day for 1 h",
       "SANDIEGO.CUR",
       32.7,
       -117.2,
       -8,
       {WindowCondition::speed_under, 1.0, 1.0},
       true},
      {"Hell Gate under 1 kn",
       "HELLGATE.CUR",
       40.78,
       -73.94,
       -5,
       {WindowCondition::speed_under, 1.0, 0},
       false},
  };
  int clipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PredictionTerms terms = station_terms(c.file, start_day, days);
    std::vector<HourSpan> daylight;
    if (c.daylight) {
      // 2024-06-10 00:00 UTC is 1717977600 s after 1970.
      const double utc0 = 1717977600.0 - c.clock_hours * 3600.0;
      for (const auto& span :
           daylight_spans({c.latitude_deg, c.longitude_deg}, utc0, utc0 + end_hours * 3600.0)) {
        daylight.push_back({(span.start_utc - utc0) / 3600.0, (span.end_utc - utc0) / 3600.0});
      }
      ASSERT_EQ(daylight.size(), 3u);
    }
    const auto* spans = c.daylight ? &daylight : nullptr;
    const auto got = find_prediction_windows(terms, 0, end_hours, c.rule, spans);
    const auto want = scanned_windows(terms, end_hours, c.rule, spans);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].start_hours * 60.0, want[i].start_hours * 60.0, 1.0);
      EXPECT_NEAR(got[i].end_hours * 60.0, want[i].end_hours * 60.0, 1.0);
      EXPECT_EQ(got[i].clipped_start, want[i].clipped_start);
      EXPECT_EQ(got[i].clipped_end, want[i].clipped_end);
      clipped += got[i].clipped_start + got[i].clipped_end;
    }
  }
  EXPECT_GE(clipped, 2);  // the table holds windows cut by the interval's edges
}

// A curve that only touches the threshold, and an interval that is empty, give no window; a
// condition that holds throughout gives one window clipped at both ends.
TEST(ValueWindows, TouchingEmptyAndWholeIntervals) {
  const ValueFunction wave = [](double h) {
    return CurveSample{std::cos(h * 0.5), -0.5 * std::sin(h * 0.5)};
  };
  const double two_pi = 2.0 * std::acos(-1.0);
  const std::vector<double> turns{two_pi, 2.0 * two_pi};
  EXPECT_TRUE(find_value_windows(wave, turns, 0, 30, {WindowCondition::above, 1.0, 0}).empty());
  EXPECT_TRUE(find_value_windows(wave, turns, 5, 5, {WindowCondition::above, 0.0, 0}).empty());
  const auto all = find_value_windows(wave, turns, 0, 30, {WindowCondition::above, -2.0, 0});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].start_hours, 0);
  EXPECT_EQ(all[0].end_hours, 30);
  EXPECT_TRUE(all[0].clipped_start && all[0].clipped_end);
}

}  // namespace
