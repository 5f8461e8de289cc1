// Readings' times on an IANA zone's clock: daylight saving applied, the hour skipped in
// spring refused by line, the hour repeated in autumn placed by the rows' order or refused
// when the order cannot tell; and a month of readings over the autumn change written in
// New York's clock analysed exactly as the same readings written in UTC.
#include "tools/velfit/reading_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/reading_time.h"
#include "analysis/readings_csv.h"
#include "e2e/program_run.h"
#include "stationfiles/station_facts.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double utc(int year, int month, int day, int hour, int minute) {
  return static_cast<double>(days_from_civil(year, month, day)) * 86400.0 + hour * 3600.0 +
         minute * 60.0;
}

ReadingsOptions zone_options() {
  ReadingsOptions options;
  options.zone_named = reading_zone;
  return options;
}

// The fixture's zone is in its time header. In 2019 New York's clock went from EST (UTC-5)
// to EDT (UTC-4) at 2019-03-10 07:00 UTC (02:00 EST skipped to 03:00 EDT), and back at
// 2019-11-03 06:00 UTC (02:00 EDT back to 01:00 EST).
TEST(ReadingZone, BothChangesOfNewYorkClock) {
  const std::string text =
      file_text(fs::path(VELMAR_FIXTURES) / "velfit" / "new_york_2019_changes.csv");
  const ReadingRecord record = read_readings_csv(text, zone_options());
  EXPECT_EQ(record.zone, "America/New_York");
  // Spring: 00:30 and 01:30 EST, 02:30 no time, 03:00 and 03:30 EDT. Autumn: 00:30, 01:00,
  // 01:30 EDT, then 01:00 and 01:30 again (EST, after the first pass), 02:00 EST; the last
  // row's 01:45 comes after 02:00 EST, past both passes: the order cannot tell.
  const double expected[] = {utc(2019, 3, 10, 5, 30), utc(2019, 3, 10, 6, 30),
                             utc(2019, 3, 10, 7, 0),  utc(2019, 3, 10, 7, 30),
                             utc(2019, 11, 3, 4, 30), utc(2019, 11, 3, 5, 0),
                             utc(2019, 11, 3, 5, 30), utc(2019, 11, 3, 6, 0),
                             utc(2019, 11, 3, 6, 30), utc(2019, 11, 3, 7, 0)};
  const double values[] = {0.10, 0.11, 0.13, 0.14, 0.20, 0.21, 0.22, 0.23, 0.24, 0.25};
  ASSERT_EQ(record.readings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(record.readings[i].utc_seconds, expected[i]) << i;
    EXPECT_DOUBLE_EQ(record.readings[i].value, values[i]) << i;
  }
  EXPECT_EQ(record.repeated_hour_placed, 4);
  ASSERT_EQ(record.rejected.size(), 2u);
  EXPECT_EQ(record.rejected[0].line, 4);
  EXPECT_EQ(record.rejected[0].reason,
            "2019/03/10 02:30 is no time in America/New_York: its clock skips that hour when "
            "daylight saving begins");
  EXPECT_EQ(record.rejected[1].line, 13);
  EXPECT_EQ(record.rejected[1].reason,
            "2019/11/03 01:45 is twice in America/New_York (the hour repeated when daylight "
            "saving ends) and the rows' order does not tell which");
  EXPECT_FALSE(record.reordered);
}

// --zone names the zone for a header without one and wins over a header's; a name the
// zone data do not hold is refused with the forms a zone takes; times with their own
// offset keep it.
TEST(ReadingZone, ZoneOptionAndRefusals) {
  ReadingsOptions options = zone_options();
  options.zone = "Europe/Paris";
  const ReadingRecord paris = read_readings_csv(
      "Date,Time,Height (m)\n2019-07-01,12:00,1\n2019-12-01,12:00,2\n"
      "2019-12-01T12:00:00Z,,3\n",
      options);
  ASSERT_EQ(paris.readings.size(), 2u);
  EXPECT_EQ(paris.readings[0].utc_seconds, utc(2019, 7, 1, 10, 0));   // CEST, UTC+2
  EXPECT_EQ(paris.readings[1].utc_seconds, utc(2019, 12, 1, 11, 0));  // CET, UTC+1
  ASSERT_EQ(paris.rejected.size(), 1u);  // "2019-12-01T12:00:00Z" is not a date
  options.zone = "Mars/Olympus_Mons";
  try {
    read_readings_csv("Date,Time,Height (m)\n2019-07-01,12:00,1\n", options);
    FAIL() << "an unknown zone taken";
  } catch (const ReadingsError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--zone Mars/Olympus_Mons: a zone is UTC, GMT or an offset such as +05:30, -0500 "
              "or -5, or a zone's name such as America/New_York");
  }
  const ReadingRecord own = read_readings_csv(
      "Time (America/New_York),Height (m)\n2019-11-03T01:30-04:00,1\n2019-11-03T01:30,2\n",
      zone_options());
  ASSERT_EQ(own.readings.size(), 2u);
  EXPECT_EQ(own.readings[0].utc_seconds, utc(2019, 11, 3, 5, 30));  // EDT, the first pass
  EXPECT_EQ(own.readings[1].utc_seconds, utc(2019, 11, 3, 6, 30));  // so this is the second
}

// A month of hourly heights over the autumn change (M2 and K1 summed by hand at known
// instants), written once with UTC times and once on New York's wall clock (01:00 twice,
// EDT then EST): velfit reads both as the same instants and reports the same constants, to
// the last digit; stored, the station's zone is the readings'.
TEST(ReadingZone, LocalClockRecordAnalysedAsItsUtcTwin) {
  ScratchDirectory scratch;
  std::string in_utc = "Date,Time (UTC),Height (m)\n";
  std::string local = "Date,Time,Height (m)\n";
  const double start = utc(2019, 10, 20, 0, 0), change = utc(2019, 11, 3, 6, 0);
  for (int hour = 0; hour < 31 * 24; ++hour) {
    const double t = start + hour * 3600.0;
    const double h = 0.6 * std::cos(28.9841042 * hour * 3.141592653589793 / 180 - 0.4) +
                     0.2 * std::cos(15.0410686 * hour * 3.141592653589793 / 180 + 1.1);
    auto line = [&](double clock) {
      const auto days = static_cast<long>(std::floor(clock / 86400.0));
      const CivilDate d = civil_from_days(days);
      const int seconds = static_cast<int>(clock - static_cast<double>(days) * 86400.0);
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d,%02d:%02d,%.4f\n", d.year, d.month, d.day,
                    seconds / 3600, seconds / 60 % 60, h);
      return std::string(text);
    };
    in_utc += line(t);
    local += line(t + (t < change ? -4 : -5) * 3600.0);  // EDT before the change, EST after
  }
  std::ofstream("utc.csv") << in_utc;
  std::ofstream("local.csv") << local;
  const ProgramRun a = run_program_headless({VELFIT_BINARY, "utc.csv"}, "");
  const ProgramRun b =
      run_program_headless({VELFIT_BINARY, "--zone", "America/New_York", "local.csv"}, "");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  auto from_fit = [](const std::string& report) { return report.substr(report.find("\nFit: ")); };
  EXPECT_EQ(from_fit(a.out), from_fit(b.out));
  EXPECT_NE(b.out.find("times read on America/New_York's clock (daylight saving as its zone "
                       "data say); 2 reading(s) of a repeated hour placed by the rows' order"),
            std::string::npos)
      << b.out;
  EXPECT_NE(b.out.find("gaps: 0"), std::string::npos) << b.out;
  // Stored, the station takes the readings' zone (no --tz given), its standard offset -5.
  const ProgramRun stored =
      run_program_headless({VELFIT_BINARY, "--zone", "America/New_York", "--store", "LOCAL",
                            "--name", "Local", "local.csv"},
                           "");
  ASSERT_EQ(stored.status, 0) << stored.err;
  const StationFacts facts = read_station_facts(file_text("LOCAL.TID"));
  EXPECT_EQ(facts.zone, "America/New_York");
  EXPECT_EQ(facts.standard_offset_hours, -5.0);
}

}  // namespace
