// Times on a station's clock: a fixed offset, a clock whose offset changes (daylight saving
// begins at 2024-03-10 02:00 PST = 10:00 UTC), the clock names, and a graph's time axis on it.
#include "graphs/clock_text.h"

#include <gtest/gtest.h>

#include "graphs/graph_geometry.h"

namespace {

constexpr double march_10_2024 = 1710028800.0;  // 00:00 UTC

TEST(ClockText, ReadingsAndMidnightsOnFixedAndChangingClocks) {
  const StationClock pst{-8 * 3600.0, "UTC-8", {}, {}};
  StationClock pacific = pst;
  pacific.offset_at = [](double utc) {
    return utc < march_10_2024 + 10 * 3600.0 ? -8 * 3600.0 : -7 * 3600.0;
  };
  const struct {
    const StationClock* clock;
    double utc;
    const char* date;
    const char* time;
    const char* short_date;
  } readings[] = {
      {&pst, march_10_2024 + 9 * 3600.0 + 59 * 60.0, "2024-03-10", "01:59", "Sun 10 Mar"},
      {&pacific, march_10_2024 + 9 * 3600.0 + 59 * 60.0, "2024-03-10", "01:59", "Sun 10 Mar"},
      {&pacific, march_10_2024 + 10 * 3600.0, "2024-03-10", "03:00", "Sun 10 Mar"},
      {&pst, march_10_2024 + 10 * 3600.0, "2024-03-10", "02:00", "Sun 10 Mar"},
      {&pst, march_10_2024 + 7 * 3600.0 + 59 * 60.0 + 31, "2024-03-10", "00:00", "Sun 10 Mar"},
      {&pst, march_10_2024 + 7 * 3600.0 + 59 * 60.0 + 29, "2024-03-09", "23:59", "Sat 9 Mar"},
      {&pst, -3600.0, "1969-12-31", "15:00", "Wed 31 Dec"},
  };
  for (const auto& r : readings) {
    const ClockTime t = clock_time(*r.clock, r.utc);
    EXPECT_EQ(date_text(t), r.date) << r.utc;
    EXPECT_EQ(hour_minute_text(t), r.time) << r.utc;
    EXPECT_EQ(short_date_text(t), r.short_date) << r.utc;
  }
  EXPECT_EQ(utc_of_clock_midnight(pst, 2024, 3, 10), march_10_2024 + 8 * 3600.0);
  EXPECT_EQ(utc_of_clock_midnight(pacific, 2024, 3, 10), march_10_2024 + 8 * 3600.0);
  EXPECT_EQ(utc_of_clock_midnight(pacific, 2024, 3, 11), march_10_2024 + 86400.0 + 7 * 3600.0);

  const struct {
    double offset;
    const char* name;
  } names[] = {
      {0, "UTC"}, {-8 * 3600.0, "UTC-8"}, {5.5 * 3600.0, "UTC+5:30"}, {-3.5 * 3600.0, "UTC-3:30"}};
  for (const auto& n : names) EXPECT_EQ(clock_name_of_offset(n.offset), n.name);
}

}  // namespace

namespace {

// The time axis on a clock whose offset changes: every tick on a whole hour of that clock, a
// day's tick at each of its midnights (also the one after the change).
TEST(GraphTimeAxis, TicksFallOnTheClocksHoursAcrossAChangeOfOffset) {
  GraphInput in;
  in.clock = {
      -8 * 3600.0,
      "America/Los_Angeles",
      [](double utc) { return utc < march_10_2024 + 10 * 3600.0 ? -8 * 3600.0 : -7 * 3600.0; },
      {}};
  in.start_utc = march_10_2024 - 86400.0 + 8 * 3600.0;  // 2024-03-09 00:00 PST
  in.end_utc = march_10_2024 + 86400.0 + 7 * 3600.0;    // 2024-03-11 00:00 PDT
  in.series = {{in.start_utc, 0.0}, {in.end_utc, 1.0}};
  const GraphGeometry g = graph_geometry(in);
  std::vector<double> midnights;
  for (const auto& t : g.time_ticks) {
    const ClockTime c = clock_time(in.clock, t.at);
    EXPECT_EQ(c.minute, 0) << t.label.text;
    EXPECT_EQ(c.hour % 6, 0) << t.label.text;
    EXPECT_EQ(t.major, c.hour == 0) << t.label.text;
    if (t.major) midnights.push_back(t.at);
  }
  const std::vector<double> want = {in.start_utc, march_10_2024 + 8 * 3600.0, in.end_utc};
  EXPECT_EQ(midnights, want);
}

}  // namespace
