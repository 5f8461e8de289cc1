// Tests of the readings reader: NOAA's CO-OPS export as it stands, the time forms and
// zones, currents by speed and direction or components, units, and every row it refuses
// with its line number.
#include "analysis/readings_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/reading_time.h"

namespace {

const std::filesystem::path groundtruth_root = VELMAR_GROUNDTRUTH;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// 2019-08-15 00:00 UTC in seconds since 1970, by hand: 18123 days.
constexpr double mayport_first = 18123.0 * 86400.0;

TEST(ReadingsCsv, ReadsTheCoOpsExportAsItStands) {
  const auto path = groundtruth_root / "8720218_mayport" / "CO-OPS_8720218_wl.csv";
  if (!std::filesystem::exists(path)) {
    if (std::getenv("CI")) FAIL() << "missing " << path;
    GTEST_SKIP() << "no ground truth at " << path;
  }
  const std::string text = file_text(path);
  ASSERT_NE(text.back(), '\n');  // the file as NOAA's page gives it
  ReadingsOptions options;
  options.value_column = "Verified";
  const ReadingRecord record = read_readings_csv(text, options);
  EXPECT_EQ(record.kind, ReadingKind::height);
  EXPECT_EQ(record.units, "m");
  EXPECT_EQ(record.value_column, "Verified (m)");
  ASSERT_EQ(record.readings.size(), 7680u);
  EXPECT_TRUE(record.rejected.empty());
  EXPECT_EQ(record.step_seconds, 360.0);
  EXPECT_TRUE(record.gaps.empty());
  EXPECT_DOUBLE_EQ(record.readings.front().utc_seconds, mayport_first);
  EXPECT_DOUBLE_EQ(record.readings.front().value, 0.751);
  // The last row, 2019/09/15 23:54, without a line end.
  EXPECT_DOUBLE_EQ(record.readings.back().utc_seconds, mayport_first + (32.0 * 86400.0 - 360.0));
  EXPECT_DOUBLE_EQ(record.readings.back().value, 0.646);

  options.value_column = "predicted (m)";  // case and units in the name are free
  EXPECT_DOUBLE_EQ(read_readings_csv(text, options).readings.front().value, 0.691);
  // Preliminary is all "-": missing, not refused.
  options.value_column = "Preliminary";
  try {
    read_readings_csv(text, options);
    FAIL() << "an all-missing column read";
  } catch (const ReadingsError& e) {
    EXPECT_NE(std::string(e.what()).find("no readings"), std::string::npos) << e.what();
  }
  // Three value columns and none chosen: refused, naming them.
  try {
    read_readings_csv(text, {});
    FAIL();
  } catch (const ReadingsError& e) {
    EXPECT_NE(std::string(e.what()).find("Predicted (m), Preliminary (m), Verified (m)"),
              std::string::npos)
        << e.what();
  }
}

struct TimeCase {
  const char* text;
  std::optional<double> seconds_utc;  // with --zone +02:00 for those without an offset
};

TEST(ReadingsCsv, TimeFormsAndZones) {
  const double day = 18123.0 * 86400.0;  // 2019-08-15
  const TimeCase cases[] = {
      {"2019-08-15T00:06:00Z", day + 360},
      {"2019-08-15T00:06Z", day + 360},
      {"2019-08-15 00:06", day + 360 - 7200},  // the --zone
      {"2019/08/15T00:06:30.5+01:00", day + 390.5 - 3600},
      {"2019-08-15T00:06-0500", day + 360 + 5 * 3600},
      {"2019-08-15T00:06-05", day + 360 + 5 * 3600},
      {"2019-08-15T23:59:59Z", day + 86399},
      {"2020-02-29T00:00Z", 18321.0 * 86400.0},
      {"2019-02-29T00:00Z", std::nullopt},  // no such day
      {"2019-08-15T24:00Z", std::nullopt},
      {"2019-08-15T00:60Z", std::nullopt},
      {"2019-13-01T00:00Z", std::nullopt},
      {"2019-08-15", std::nullopt},  // a date is no instant
      {"2019-08/15T00:00Z", std::nullopt},
      {"2019-08-15T00:00+15:00", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const TimeCase& c : cases) {
    const std::string text = std::string("time,height (m)\n") + c.text + ",1.5\n";
    ReadingsOptions options;
    options.zone = "+02:00";
    const ReadingRecord record = [&] {
      try {
        return read_readings_csv(text, options);
      } catch (const ReadingsError&) {
        return ReadingRecord{};
      }
    }();
    if (c.seconds_utc) {
      ASSERT_EQ(record.readings.size(), 1u) << c.text;
      EXPECT_DOUBLE_EQ(record.readings[0].utc_seconds, *c.seconds_utc) << c.text;
    } else {
      EXPECT_TRUE(record.readings.empty()) << c.text;
    }
  }
}

TEST(ReadingsCsv, DateAndTimeColumnsTakeTheHeadersZoneOrTheGivenOne) {
  const std::string text =
      "Date,Time (UTC-5),Height (ft)\n2019/08/15,00:00,3.2\n2019-08-15,01:00,3.4\n";
  ReadingRecord record = read_readings_csv(text, {});
  ASSERT_EQ(record.readings.size(), 2u);
  EXPECT_EQ(record.units, "ft");
  EXPECT_DOUBLE_EQ(record.readings[0].utc_seconds, 18123.0 * 86400.0 + 5 * 3600);
  ReadingsOptions options;
  options.zone = "UTC";  // the caller's zone wins over the header's
  record = read_readings_csv(text, options);
  EXPECT_DOUBLE_EQ(record.readings[0].utc_seconds, 18123.0 * 86400.0);

  // No zone anywhere: refused at the first row, saying how to give one.
  try {
    read_readings_csv("Date,Time,Height (m)\n2019-08-15,00:00,1\n", {});
    FAIL();
  } catch (const ReadingsError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("--zone"), std::string::npos) << e.what();
  }
  try {
    read_readings_csv("Date,Time (LST),Height (m)\n2019-08-15,00:00,1\n", {});
    FAIL();
  } catch (const ReadingsError& e) {
    EXPECT_NE(std::string(e.what()).find("Time (LST)"), std::string::npos) << e.what();
  }
}

TEST(ReadingsCsv, BadRowsRepeatsAndOrder) {
  // Lines: 1 header, 2..11 rows (a blank line 7 is passed over).
  const std::string text =
      "time,level (cm)\r\n"
      "2019-08-15T02:00Z,120\r\n"  // 2
      "2019-08-15T00:00Z,100\r\n"  // 3 out of order
      "2019-08-15T01:00Z,110\r\n"  // 4
      "2019-08-15T01:00Z,110\r\n"  // 5 exact repeat of 4
      "2019-08-15T01:00Z,111\r\n"  // 6 same instant, other value
      "\r\n"                       // 7
      "2019-08-15T03:00Z,abc\r\n"  // 8 no number
      "not a time,130\r\n"         // 9
      "2019-08-15T04:00Z\r\n"      // 10 a field short
      "2019-08-15T09:00Z,-\r\n"    // 11 missing
      "2019-08-15T10:00Z,150";     // 12, no line end
  const ReadingRecord record = read_readings_csv(text, {});
  EXPECT_EQ(record.units, "m");  // centimetres become metres
  ASSERT_EQ(record.readings.size(), 4u);
  EXPECT_DOUBLE_EQ(record.readings[0].value, 1.0);
  EXPECT_DOUBLE_EQ(record.readings[1].value, 1.1);
  EXPECT_DOUBLE_EQ(record.readings[3].value, 1.5);
  EXPECT_TRUE(record.reordered);
  EXPECT_EQ(record.repeats_dropped, 1);
  EXPECT_EQ(record.missing_values, 1);
  ASSERT_EQ(record.rejected.size(), 4u);
  EXPECT_EQ(record.rejected[0].line, 6);
  EXPECT_NE(record.rejected[0].reason.find("line 4"), std::string::npos);
  EXPECT_EQ(record.rejected[1].line, 8);
  EXPECT_EQ(record.rejected[2].line, 9);
  EXPECT_EQ(record.rejected[3].line, 10);
  EXPECT_EQ(record.step_seconds, 3600.0);
  ASSERT_EQ(record.gaps.size(), 1u);  // 02:00 to 10:00, seven hours missing
  EXPECT_EQ(record.gaps[0].missing_count, 7);
}

TEST(ReadingsCsv, CurrentsBySpeedAndDirectionOrComponents) {
  // 2 knots toward 030 degrees true; 1 m/s toward 270.
  const ReadingRecord polar = read_readings_csv(
      "time,speed (kn),direction (deg)\n2019-08-15T00:00Z,2,30\n2019-08-15T01:00Z,1,270\n", {});
  ASSERT_EQ(polar.kind, ReadingKind::current);
  EXPECT_EQ(polar.units, "kn");
  EXPECT_NEAR(polar.readings[0].value, 1.0, 1e-12);  // east = 2 sin 30
  EXPECT_NEAR(polar.readings[0].north, std::sqrt(3.0), 1e-12);
  ReadingsOptions options;
  options.east_column = "u";
  options.north_column = "v";
  options.units = "m/s";
  const ReadingRecord components =
      read_readings_csv("time,u,v\n2019-08-15T00:00Z,1,0\n2019-08-15T01:00Z,0,-0.5\n", options);
  ASSERT_EQ(components.kind, ReadingKind::current);
  EXPECT_NEAR(components.readings[0].value, 3600.0 / 1852.0, 1e-12);
  EXPECT_NEAR(components.readings[1].north, -0.5 * 3600.0 / 1852.0, 1e-12);
  // Without units anywhere: refused, saying how to give them.
  try {
    read_readings_csv("time,u,v\n2019-08-15T00:00Z,1,0\n", {});
    FAIL();
  } catch (const ReadingsError& e) {
    EXPECT_NE(std::string(e.what()).find("--units"), std::string::npos) << e.what();
  }
}

TEST(ReadingTime, CivilDaysBothWays) {
  // Hand-checked day counts: 1970-01-01 is 0, 2000-03-01 is 11017, 1900-03-01 is -25508.
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(days_from_civil(1900, 3, 1), -25508);
  for (long d = -800000; d < 800000; d += 997) {
    const CivilDate c = civil_from_days(d);
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), d);
  }
}

}  // namespace
