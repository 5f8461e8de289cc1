// NOAA's published highs and lows at Boston on 2025-10-22, in daylight time (EDT), against
// veltide's on the station's own clock: a data file made in the test from NOAA's 2025
// harmonic constants (local epochs for 75 W, mean sea level 1.586 m above mean lower low
// water), with its zone among its facts, predicted by the program as a user runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "extra/veltide/veltide_run_support.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_record.h"
#include "support/test_support.h"

namespace {

const std::string boston = std::string(VELMAR_GROUNDTRUTH) + "/8443970_boston/";

TEST(NoaaBoston, HighsAndLowsInDaylightTimeToTheMinute) {
  std::ifstream constants(boston + "constituents_2025-12-21.csv");
  if (!constants) SKIP_OR_FAIL_IN_CI("NOAA's Boston constants not found in " << boston);
  StationConstants station;
  std::string line;
  int k = 0;
  // number,name,speed_deg_per_hr,amplitude_m,amplitude_ft,phase_GMT_deg,phase_local_deg, in
  // NOAA's order, which is the station files' order of the 37.
  while (std::getline(constants, line) && k < constituent_count) {
    if (line.empty() || line[0] == '#' || line.starts_with("number")) continue;
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    station.amplitude[k] = std::stod(fields[4]);
    station.minus_epoch[k] = -std::stod(fields[6]);
    ++k;
  }
  ASSERT_EQ(k, constituent_count);
  station.z0 = 1.586 / 0.3048;  // MSL above MLLW, feet
  station.station_record = station_record_template();
  set_record_file_name(station.station_record, "BOSTON25.TID");
  station.units_text = "ENGLISH";
  StationFacts facts;
  facts.name = "Boston, MA (NOAA 8443970, 2025 constants)";
  facts.zone = "America/New_York";
  facts.standard_offset_hours = -5;
  facts.datum = "Mean Lower Low Water";
  ScratchDirectory scratch;
  write_file_bytes("BOSTON25.TID",
                   station_file_contents_with_facts(station, StationLayout::harmonic, facts));

  const ProgramRun run = veltide({"--from", "2025-10-22", "--format", "csv", "BOSTON25"});
  ASSERT_EQ(run.status, 0) << run.err;
  // NOAA: 00:18 H 9.398, 06:15 L 1.085, 12:24 H 10.093, 18:43 L 0.343 (EDT, feet, MLLW).
  const std::vector<std::string> want_times = {"2025-10-22T00:18-04:00", "2025-10-22T06:15-04:00",
                                               "2025-10-22T12:24-04:00", "2025-10-22T18:43-04:00"};
  const std::vector<std::string> want_kinds = {"high", "low", "high", "low"};
  const std::vector<double> want_feet = {9.398, 1.085, 10.093, 0.343};
  const std::vector<std::string> lines = output_lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  for (std::size_t i = 0; i < 4; ++i) {
    std::vector<std::string> fields;
    std::stringstream row(lines[i + 1]);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    // The same date, hour and UTC offset, and the minute within one of NOAA's: both round
    // to the minute, so a time a few seconds from NOAA's may show the next minute.
    ASSERT_EQ(fields[0].size(), want_times[i].size()) << fields[0];
    EXPECT_EQ(fields[0].substr(0, 14), want_times[i].substr(0, 14));
    EXPECT_EQ(fields[0].substr(16), want_times[i].substr(16));
    EXPECT_LE(std::abs(std::stoi(fields[0].substr(14, 2)) - std::stoi(want_times[i].substr(14, 2))),
              1)
        << fields[0] << ", NOAA " << want_times[i];
    EXPECT_EQ(fields[1], "EDT");
    EXPECT_EQ(fields[2], want_kinds[i]);
    // NOAA's heights from its full constants; these are rounded to 0.001 ft.
    EXPECT_NEAR(std::stod(fields[3]), want_feet[i], 0.05) << lines[i + 1];
  }
}

}  // namespace
