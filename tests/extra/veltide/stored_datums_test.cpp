// veltide's --datum on a station whose facts hold its source database's datums: the heights
// are the stored datum's moved by exactly the stored level, and the datum's text names the
// database; a file without them computes LAT and HAT as before, and a datum the facts do
// not hold is a usage error naming those they do.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/text_file_end.h"
#include "extra/veltide/veltide_run_support.h"
#include "stationfiles/station_facts.h"
#include "support/test_support.h"

namespace {

struct Row {
  std::string time;
  double value = 0;
  std::string datum;  // the whole rest of the line: the datum, then the station
};

// The CSV's event rows: time,zone,event,value,unit,datum,station.
std::vector<Row> csv_rows(const ProgramRun& run) {
  std::vector<Row> rows;
  const std::vector<std::string> lines = output_lines(run.out);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::stringstream line(lines[i]);
    for (std::string field; fields.size() < 5 && std::getline(line, field, ',');)
      fields.push_back(field);
    std::string rest;
    std::getline(line, rest);
    if (fields.size() < 5) continue;
    rows.push_back({fields[0], std::stod(fields[3]), rest});
  }
  return rows;
}

ProgramRun events(const std::string& datum, const char* station) {
  return veltide(
      {"--from", "2027-01-05", "--days", "3", "--format", "csv", "--datum", datum, station});
}

// SEATTLE.TID as the checkout has it, its facts without DATUMS, and as DATUMS.TID with
// these levels (feet above its MLLW) put before its end marker.
void write_fixtures() {
  copy_example_stations();
  std::string file = read_file_bytes("SEATTLE.TID");
  ASSERT_TRUE(read_station_facts(file).datums.empty());
  file.insert(file.find(end_of_file_marker),
              "DATUMS HAT=12.25 LAT=-1.5 MHHW=11.5 MLLW=0 MSL=6.75\r\n");
  write_file_bytes("DATUMS.TID", file);
}

TEST(StoredDatums, HeightsAreTheStoredDatumsMovedByTheDatabasesLevel) {
  ScratchDirectory scratch;
  ASSERT_NO_FATAL_FAILURE(write_fixtures());
  const ProgramRun stored = events("station", "DATUMS");
  ASSERT_EQ(stored.status, 0) << stored.err;
  const std::vector<Row> base = csv_rows(stored);
  ASSERT_GE(base.size(), 10u) << stored.out;
  struct Case {
    const char* datum;
    double level_ft;
    const char* text;  // how the datum column begins
  };
  const char* source = "from harmonics-dwf-20191229-free.tcd";
  for (const Case& c : {
           Case{"lat", -1.5, "lowest astronomical tide "},
           Case{"HAT", 12.25, "highest astronomical tide "},
           Case{"msl", 6.75, "mean sea level "},
           Case{"mhhw", 11.5, "MHHW "},
           Case{"MLLW", 0, "MLLW "},
       }) {
    SCOPED_TRACE(c.datum);
    const ProgramRun run = events(c.datum, "DATUMS");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Row> rows = csv_rows(run);
    ASSERT_EQ(rows.size(), base.size());
    char level[96];
    std::snprintf(level, sizeof level, "%+.2f ft on Mean Lower Low Water", c.level_ft);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].time, base[i].time);
      // Values print to 0.01 ft and every level here is a whole number of hundredths.
      EXPECT_NEAR(rows[i].value, base[i].value - c.level_ft, 1e-9) << rows[i].time;
      EXPECT_TRUE(rows[i].datum.starts_with(std::string("\"") + c.text + source + ", " + level))
          << rows[i].datum;
    }
  }
}

TEST(StoredDatums, AFileWithoutThemComputesLatAsBefore) {
  ScratchDirectory scratch;
  ASSERT_NO_FATAL_FAILURE(write_fixtures());
  const ProgramRun stored = events("station", "SEATTLE");
  const ProgramRun lowest = events("lat", "SEATTLE");
  ASSERT_EQ(lowest.status, 0) << lowest.err;
  const std::vector<Row> base = csv_rows(stored), rows = csv_rows(lowest);
  ASSERT_EQ(rows.size(), base.size());
  ASSERT_FALSE(rows.empty());
  // The datum names the computation and its level, which the rows are moved by: the level,
  // both values and their difference each rounded to 0.01 ft.
  const std::string prefix = "\"lowest astronomical tide computed over 1983-2001, ";
  ASSERT_TRUE(rows[0].datum.starts_with(prefix)) << rows[0].datum;
  const double level = std::stod(rows[0].datum.substr(prefix.size()));
  EXPECT_LT(level, -3);  // Seattle's LAT lies some feet below its MLLW
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_NEAR(rows[i].value, base[i].value - level, 0.0151) << rows[i].time;
}

TEST(StoredDatums, ADatumTheFactsDoNotHoldIsAUsageErrorNamingThoseTheyDo) {
  ScratchDirectory scratch;
  ASSERT_NO_FATAL_FAILURE(write_fixtures());
  struct Case {
    const char* datum;
    const char* station;
    const char* message;
  };
  for (const Case& c : {
           Case{"mtl", "DATUMS",
                "veltide: --datum mtl: give station, msl, lat or hat (or one of the station's "
                "datums: HAT, LAT, MHHW, MLLW, MSL)\n"},
           Case{"mhhw", "SEATTLE",
                "veltide: --datum mhhw: give station, msl, lat or hat (the station's facts hold "
                "no other datums)\n"},
           Case{"m-s-l", "DATUMS", "veltide: --datum m-s-l: give station, msl, lat or hat\n"},
       }) {
    const ProgramRun run = events(c.datum, c.station);
    EXPECT_EQ(run.status, 2) << c.datum;
    EXPECT_EQ(run.out, "") << c.datum;
    EXPECT_EQ(run.err, c.message);
  }
}

}  // namespace
