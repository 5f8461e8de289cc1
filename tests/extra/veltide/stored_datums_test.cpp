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
              "DATUMS HAT=12.25 LAT=-1.5 MHHW=11.5 MHW=7.475 MLLW=0 MSL=6.75\r\n");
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
    const char* text;   // how the datum column begins
    const char* level;  // the level as the source gives it, above or below the stored datum
  };
  const char* source = "from harmonics-dwf-20191229-free.tcd";
  for (const Case& c : {
           Case{"lat", -1.5, "lowest astronomical tide ", "1.5 ft below"},
           Case{"HAT", 12.25, "highest astronomical tide ", "12.25 ft above"},
           Case{"msl", 6.75, "mean sea level ", "6.75 ft above"},
           Case{"mhhw", 11.5, "MHHW ", "11.5 ft above"},
           // Brest's HAT of the world tide database: three decimals, printed as given.
           Case{"mhw", 7.475, "MHW ", "7.475 ft above"},
       }) {
    SCOPED_TRACE(c.datum);
    const ProgramRun run = events(c.datum, "DATUMS");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Row> rows = csv_rows(run);
    ASSERT_EQ(rows.size(), base.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].time, base[i].time);
      // Values print to 0.01 ft; all but one level here are whole numbers of hundredths.
      EXPECT_NEAR(rows[i].value, base[i].value - c.level_ft, 0.0051) << rows[i].time;
      EXPECT_TRUE(rows[i].datum.starts_with(std::string("\"") + c.text + source + ", " + c.level +
                                            " Mean Lower Low Water\""))
          << rows[i].datum;
    }
  }
  // The stored datum asked for by its name is the stored datum, whatever the facts hold:
  // MLLW at a NOAA station, with DATUMS or without.
  for (const char* station : {"DATUMS", "SEATTLE"}) {
    for (const char* name : {"mllw", "MLLW", "Mllw"}) {
      SCOPED_TRACE(std::string(station) + " " + name);
      const ProgramRun own = events(name, station);
      ASSERT_EQ(own.status, 0) << own.err;
      EXPECT_EQ(own.out, events("station", station).out);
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
  // "3.91 ft below Mean Lower Low Water": the level, and the side it lies on.
  const std::string level_text = rows[0].datum.substr(prefix.size());
  ASSERT_NE(level_text.find(" ft below Mean Lower Low Water"), std::string::npos) << level_text;
  const double level = -std::stod(level_text);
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
                "datums: HAT, LAT, MHHW, MHW, MLLW, MSL)\n"},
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
