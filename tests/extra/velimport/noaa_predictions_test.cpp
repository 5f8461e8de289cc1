// The example Sandy Hook station against NOAA's published highs and lows of
// 2021-11-27 to 2021-12-28 (local standard time, feet above mean lower low water).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "extra/velimport/direct_harmonic_sum.h"
#include "stationfiles/station_file.h"
#include "support/test_support.h"

namespace {

struct PublishedExtreme {
  double hours_from_start;  // local standard time (EST) from 2021-11-27 00:00
  double height_ft;         // above mean lower low water
};

// hilo_utc_derived.csv: utc_time,local_time_as_published,local_tz_label,height_as_published,...
std::vector<PublishedExtreme> published_extremes(const std::string& path, double start_jd) {
  std::vector<PublishedExtreme> events;
  std::ifstream csv(path);
  std::string line;
  while (std::getline(csv, line)) {
    if (line.empty() || line[0] == '#' || line.starts_with("utc_time")) continue;
    std::stringstream fields(line);
    std::string utc, local, zone, height;
    std::getline(fields, utc, ',');
    std::getline(fields, local, ',');
    std::getline(fields, zone, ',');
    std::getline(fields, height, ',');
    const double day =
        julian_day_number(std::stoi(local.substr(0, 4)), std::stoi(local.substr(5, 2)),
                          std::stoi(local.substr(8, 2)));
    const double hours = (day - start_jd) * 24 + std::stoi(local.substr(11, 2)) +
                         std::stoi(local.substr(14, 2)) / 60.0;
    events.push_back({hours, std::stod(height)});
  }
  return events;
}

TEST(SandyHookExample, ExtremesMatchNoaasPublishedHighsAndLows) {
  const std::string path =
      std::string(VELMAR_GROUNDTRUTH) + "/8531680_sandy_hook/hilo_utc_derived.csv";
  const double start = julian_day_number(2021, 11, 27);
  const auto published = published_extremes(path, start);
  if (published.empty()) SKIP_OR_FAIL_IN_CI("NOAA's Sandy Hook predictions not found at " << path);

  ScratchDirectory scratch;
  write_file_bytes("SANDYHOO.TID", read_file_bytes(std::filesystem::path(VELMAR_SOURCE_DIR) /
                                                   "stations/SANDYHOO.TID"));
  const StationConstants station = load_station_file("SANDYHOO.TID", 0).station;
  const double end = julian_day_number(2021, 12, 28) + 1;
  const auto found = engine_extremes(engine_terms(station, start, end, false), (end - start) * 24);

  double worst_minutes = 0, worst_feet = 0, sum_squared_minutes = 0, sum_squared_feet = 0;
  for (const auto& event : published) {
    const EngineExtreme* nearest = nullptr;
    for (const auto& e : found)
      if (!nearest || std::fabs(e.hours_from_start - event.hours_from_start) <
                          std::fabs(nearest->hours_from_start - event.hours_from_start))
        nearest = &e;
    ASSERT_TRUE(nearest);
    const double minutes = std::fabs(nearest->hours_from_start - event.hours_from_start) * 60;
    const double feet = std::fabs(nearest->value - event.height_ft);
    worst_minutes = std::max(worst_minutes, minutes);
    worst_feet = std::max(worst_feet, feet);
    sum_squared_minutes += minutes * minutes;
    sum_squared_feet += feet * feet;
  }
  const double n = static_cast<double>(published.size());
  std::cout << "[figures] Sandy Hook against NOAA, " << published.size() << " extremes: times max "
            << worst_minutes << " min (rms " << std::sqrt(sum_squared_minutes / n)
            << "), heights max " << worst_feet << " ft (rms " << std::sqrt(sum_squared_feet / n)
            << ")\n";
  EXPECT_EQ(published.size(), 124u);
  EXPECT_EQ(found.size(), published.size()) << "one engine extreme for each published one";
  // NOAA takes the node factors for the middle of the year, velmar for the middle of the
  // interval (mid-December here), and the database's constants are an earlier release than
  // NOAA's current set: the database's own yearly tables alone come within 0.9 min rms
  // (2.4 min at most) and 0.015 ft rms of these published extremes.
  EXPECT_LE(std::sqrt(sum_squared_minutes / n), 1.5);
  EXPECT_LE(worst_minutes, 5.0) << "NOAA's times are rounded to the minute";
  EXPECT_LE(std::sqrt(sum_squared_feet / n), 0.03);
  EXPECT_LE(worst_feet, 0.07);
}

}  // namespace
