// NOAA's published highs and lows reproduced by veltide's default (each UTC year's factors,
// every constituent): San Francisco 2026 and Boston 2025 from the December 2025 constants of
// the ground-truth folder, loaded as a station file whose facts hold every constituent with
// its Greenwich phase, predicted in UTC and matched one to one with NOAA's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "forecast/output_clock.h"
#include "forecast/station_predictor.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_record.h"
#include "support/test_support.h"
#include "tools/databases/station_source.h"

namespace {

const std::string groundtruth = std::string(VELMAR_GROUNDTRUTH) + "/";

std::vector<std::vector<std::string>> csv_rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The station file of a folder's constants: the 37 in the layout (local epochs for the
// station's meridian), and every constituent in the facts with its Greenwich phase; heights
// in feet above MLLW (z0 = MSL above MLLW).
void write_station(const std::string& folder, const std::string& file_name, double meridian_hours,
                   const std::string& zone) {
  StationConstants station;
  StationFacts facts;
  int k = 0;
  for (const auto& f : csv_rows(groundtruth + folder + "/constituents_2025-12-21.csv")) {
    if (f[0] == "number" || f.size() < 7) continue;
    const double feet = std::stod(f[3]) / 0.3048;
    if (k < constituent_count) {
      station.amplitude[k] = feet;
      station.minus_epoch[k] = -std::stod(f[6]);
    }
    ++k;
    facts.constituents.push_back({f[1], feet, std::stod(f[5])});
  }
  for (const auto& f : csv_rows(groundtruth + folder + "/datums_2025-12-21.csv"))
    if (f[0] == "MSL") station.z0 = std::stod(f[2]) / 0.3048;
  station.station_record = station_record_template();
  set_record_file_name(station.station_record, file_name);
  station.units_text = "ENGLISH";
  facts.name = folder;
  facts.zone = zone;
  facts.standard_offset_hours = meridian_hours;
  facts.datum = "Mean Lower Low Water";
  write_file_bytes(file_name,
                   station_file_contents_with_facts(station, StationLayout::harmonic, facts));
}

struct Published {
  double utc_seconds;
  bool high;
  double feet;
};

std::vector<Published> published(const std::string& path) {
  std::vector<Published> events;
  for (const auto& f : csv_rows(path)) {
    int y, mo, d, h, mi;
    if (f.size() < 7 || std::sscanf(f[0].c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5)
      continue;
    events.push_back({static_cast<double>(*days_since_1970(y, mo, d) * 86400 + h * 3600 + mi * 60),
                      f[6] == "H", std::stod(f[3])});
  }
  return events;
}

TEST(NoaaTables, SanFranciscoAndBostonHighsAndLowsFromTheirDecember2025Constants) {
  struct Case {
    const char* folder;
    const char* file;
    double meridian;
    const char* zone;
    std::vector<const char*> tables;
  };
  const std::vector<Case> cases = {
      {"9414290_san_francisco",
       "SFNOAA.TID",
       -8,
       "America/Los_Angeles",
       {"hilo_2026-09-15_16_gmt_ft_mllw_utc_derived.csv",
        "hilo_2026-11-19_lst_ft_mllw_utc_derived.csv"}},
      {"8443970_boston",
       "BOSNOAA.TID",
       -5,
       "America/New_York",
       {"hilo_2025-10-22_ldt_ft_mllw_utc_derived.csv"}},
  };
  if (!std::ifstream(groundtruth + cases[0].folder + "/constituents_2025-12-21.csv"))
    SKIP_OR_FAIL_IN_CI("NOAA's ground truth not found in " << groundtruth);
  ScratchDirectory scratch;
  int events = 0, to_the_minute = 0;
  double worst_minutes = 0, worst_feet = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    write_station(c.folder, c.file, c.meridian, c.zone);
    const FoundStation found = find_named_station(c.file, std::nullopt);
    ASSERT_GT(found.facts.constituents.size(), 30u);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    for (const char* table : c.tables) {
      const std::vector<Published> want = published(groundtruth + c.folder + "/" + table);
      ASSERT_FALSE(want.empty()) << table;
      const auto from = static_cast<std::int64_t>(want.front().utc_seconds) - 3 * 3600;
      const auto to = static_cast<std::int64_t>(want.back().utc_seconds) + 3 * 3600;
      const std::vector<StationEvent> got = predicted_events(predictor, from, to);
      ASSERT_EQ(got.size(), want.size()) << table;
      for (std::size_t i = 0; i < want.size(); ++i) {
        ++events;
        EXPECT_EQ(got[i].kind == EventKind::high, want[i].high);
        // NOAA publishes the minute: ours rounded the same way.
        const double ours_minute = std::floor(got[i].utc_seconds / 60 + 0.5) * 60;
        const double minutes = std::fabs(ours_minute - want[i].utc_seconds) / 60;
        const double feet = std::fabs(got[i].value - want[i].feet);
        to_the_minute += minutes == 0;
        worst_minutes = std::max(worst_minutes, minutes);
        worst_feet = std::max(worst_feet, feet);
        EXPECT_LE(minutes, 1) << table << " #" << i;
        if (minutes > 0)
          std::printf("%s %s #%zu: ours %.1f s from NOAA's minute\n", c.folder, table, i,
                      got[i].utc_seconds - want[i].utc_seconds);
        EXPECT_LE(feet, 0.002) << table << " #" << i;
      }
    }
  }
  std::printf("NOAA's %d highs and lows: %d to the minute, largest %.0f min, largest %.4f ft\n",
              events, to_the_minute, worst_minutes, worst_feet);
  // Measured: all 16 to the minute, every height within 0.0010 ft. (With the mean longitudes
  // in Terrestrial Time, as xtide-data's tables take them, 14 of 16, the other two 0.3 and
  // 0.7 s past the half minute; with Schureman's MSf and a looser M1 every height within
  // 0.004 ft.)
  EXPECT_EQ(to_the_minute, 16);
}

// NOAA's 6-minute heights at Mayport (August-September 2019, mean sea level, metres) and
// Honolulu (2023-08-29 to 31, MLLW), from the December 2025 constants (the same as 2019's at
// both), by the default prediction in feet converted back: the RMS difference in mm
// (measured: Mayport 0.29 mm over 7,680 values, largest 0.57; Honolulu 0.33 mm over 480,
// largest 0.68; NOAA rounds to 1 mm, which alone is 0.29 mm RMS; with the mean longitudes in
// Terrestrial Time Mayport was 0.34 mm, largest 0.94; before the catalogue took
// the tables' MSf, M1 and satellites 0.36 and 0.47 mm, and the bound was 3 mm).
TEST(NoaaTables, SixMinuteHeightsOfMayportAndHonolulu) {
  struct Case {
    const char* folder;
    const char* file;
    double meridian;
    const char* zone;
    const char* table;
    bool mean_sea_level;  // the table's datum: MSL, else MLLW
  };
  const std::vector<Case> cases = {
      {"8720218_mayport", "MAYNOAA.TID", -5, "America/New_York", "CO-OPS_8720218_wl.csv", true},
      {"1612340_honolulu", "HONNOAA.TID", -10, "Pacific/Honolulu", "predictions.csv", false},
  };
  if (!std::ifstream(groundtruth + cases[0].folder + "/constituents_2025-12-21.csv"))
    SKIP_OR_FAIL_IN_CI("NOAA's ground truth not found in " << groundtruth);
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    write_station(c.folder, c.file, c.meridian, c.zone);
    const FoundStation found = find_named_station(c.file, std::nullopt);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    std::ifstream in(groundtruth + c.folder + "/" + c.table);
    double sum = 0, worst = 0;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      std::string clean;
      for (char ch : line)
        if (ch != '"') clean += ch;
      int y, mo, d, h, mi;
      char rest[64];
      double metres;
      if (std::sscanf(clean.c_str(), "%d/%d/%d,%d:%d,%lf%63s", &y, &mo, &d, &h, &mi, &metres,
                      rest) < 6 &&
          std::sscanf(clean.c_str(), "%d-%d-%d %d:%d,%lf", &y, &mo, &d, &h, &mi, &metres) != 6)
        continue;
      const std::int64_t t = *days_since_1970(y, mo, d) * 86400 + h * 3600 + mi * 60;
      double ours = predicted_at(predictor, t).value * 0.3048;  // metres above MLLW
      if (c.mean_sea_level) ours -= found.station.z0 * 0.3048;
      const double mm = (ours - metres) * 1000;
      sum += mm * mm;
      worst = std::max(worst, std::fabs(mm));
      ++count;
    }
    ASSERT_GT(count, 400);
    const double rms = std::sqrt(sum / count);
    std::printf("%s: %d six-minute heights, RMS %.2f mm, largest %.2f mm\n", c.folder, count, rms,
                worst);
    EXPECT_LE(rms, 0.35);
  }
}

// At every ground-truth station with NOAA's published highs and lows, xtide-data's station
// (constants older than the tables at most of them) predicted by veltide's default and by
// XTide's `tide` (the peer, run when it is there), each against NOAA: median |dt| (minutes,
// each program's time rounded to the minute as NOAA publishes it) and median |dh| (feet,
// both rounded to 0.01 ft as XTide prints them). Measured:
//   station              events   ours: min, ft (mean min)   XTide: min, ft (mean min)
//   Sandy Hook 2021         124   1  0.010 (0.66)            1  0.010 (0.73)
//   Monterey 2016             8   1  0.040 (1.25)            1  0.040 (1.25)
//   Brandywine Shoal 2016     8   2  0.010 (2.12)            2  0.010 (2.00)
//   San Francisco 2026       12   1  0.006 (1.50)            1  0.006 (1.50)
//   Boston 2025               4   1  0.057 (1.25)            1  0.057 (1.25)
// The aim, no worse than XTide by 0.1 min and 0.003 ft, is met everywhere. (Against the
// instant to the second instead of the rounded minute, XTide's listed times, 0 to 15 s after
// its own curve's turns, came closer to NOAA's minutes at Boston by chance: 0.68 min
// against 0.94.)
TEST(NoaaTables, NoWorseThanXTideAtEveryGroundTruthStation) {
  SKIP_WITHOUT_DATABASE();
  const std::string tide = std::string(VELMAR_PEERS) + "/xtide/tide";
  if (!std::filesystem::exists(tide)) GTEST_SKIP() << "XTide's tide not found at " << tide;
  if (!std::ifstream(groundtruth + "8531680_sandy_hook/hilo_utc_derived.csv"))
    SKIP_OR_FAIL_IN_CI("NOAA's ground truth not found in " << groundtruth);
  struct Case {
    const char* folder;
    int record;
    std::vector<const char*> tables;
  };
  const std::vector<Case> cases = {
      {"8531680_sandy_hook", 200, {"hilo_utc_derived.csv"}},
      {"9413450_monterey", 685, {"hilo_utc_derived.csv"}},
      {"8555889_brandywine_shoal", 236, {"hilo_utc_derived.csv"}},
      {"9414290_san_francisco",
       665,
       {"hilo_2026-09-15_16_gmt_ft_mllw_utc_derived.csv",
        "hilo_2026-11-19_lst_ft_mllw_utc_derived.csv"}},
      {"8443970_boston", 74, {"hilo_2025-10-22_ldt_ft_mllw_utc_derived.csv"}},
  };
  ScratchDirectory scratch;
  write_file_bytes(".disableXTidedisclaimer", "");
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[(v.size() - 1) / 2];
  };
  std::printf("%-26s %6s | %-25s | %-25s\n", "station", "events", "ours: min, ft, mean min",
              "XTide: min, ft, mean min");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const FoundStation found = find_named_station("#" + std::to_string(c.record), std::nullopt);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    std::vector<double> our_minutes, our_feet, peer_minutes, peer_feet;
    for (const char* table : c.tables) {
      const std::vector<Published> want = published(groundtruth + c.folder + "/" + table);
      ASSERT_FALSE(want.empty());
      const auto from = static_cast<std::int64_t>(want.front().utc_seconds) - 6 * 3600;
      const auto to = static_cast<std::int64_t>(want.back().utc_seconds) + 6 * 3600;
      const std::vector<StationEvent> ours = predicted_events(predictor, from, to);
      // XTide's events of the same span, in UTC with seconds.
      const ClockReading a = read_clock(utc_clock(), from), b = read_clock(utc_clock(), to);
      char begin[32], end[32];
      std::snprintf(begin, sizeof begin, "%04d-%02d-%02d %02d:%02d", a.year, a.month, a.day, a.hour,
                    a.minute);
      std::snprintf(end, sizeof end, "%04d-%02d-%02d %02d:%02d", b.year, b.month, b.day, b.hour,
                    b.minute);
      const ProgramRun run =
          run_program_headless({"/usr/bin/env",
                                "HFILE_PATH=/usr/share/xtide/harmonics-dwf-20191229-free.tcd",
                                "HOME=" + std::filesystem::current_path().string(),
                                tide,
                                "-l",
                                found.name,
                                "-b",
                                begin,
                                "-e",
                                end,
                                "-z",
                                "y",
                                "-m",
                                "p",
                                "-em",
                                "pSsMm",
                                "-f",
                                "c",
                                "-df",
                                "%Y-%m-%d",
                                "-tf",
                                "%H:%M:%S"},
                               "");
      ASSERT_EQ(run.status, 0) << run.err;
      struct PeerEvent {
        double utc_seconds;
        bool high;
        double feet;
      };
      std::vector<PeerEvent> peer;
      for (const std::string& line : output_lines(run.out)) {
        std::vector<std::string> f;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) f.push_back(field);
        int y, mo, d, h, mi, sec;
        if (f.size() != 5 || std::sscanf(f[1].c_str(), "%d-%d-%d", &y, &mo, &d) != 3 ||
            std::sscanf(f[2].c_str(), "%d:%d:%d", &h, &mi, &sec) != 3)
          continue;
        peer.push_back(
            {static_cast<double>(*days_since_1970(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec),
             f[4] == "High Tide", std::stod(f[3])});
      }
      for (const Published& w : want) {
        // The nearest event of each of the same kind.
        double best = 1e9, best_feet = 0;
        for (const StationEvent& e : ours)
          if ((e.kind == EventKind::high) == w.high &&
              std::fabs(e.utc_seconds - w.utc_seconds) < std::fabs(best)) {
            best = e.utc_seconds - w.utc_seconds;
            best_feet = e.value;
          }
        // Times rounded to the minute as NOAA publishes them, heights to 0.01 ft as XTide
        // prints them, so that both programs carry the table's rounding.
        const auto to_the_minute = [&](double seconds_from_published) {
          return std::fabs(std::floor((w.utc_seconds + seconds_from_published) / 60 + 0.5) * 60 -
                           w.utc_seconds) /
                 60;
        };
        our_minutes.push_back(to_the_minute(best));
        our_feet.push_back(std::fabs(std::round(best_feet * 100) / 100 - w.feet));
        best = 1e9;
        for (const PeerEvent& e : peer)
          if (e.high == w.high && std::fabs(e.utc_seconds - w.utc_seconds) < std::fabs(best)) {
            best = e.utc_seconds - w.utc_seconds;
            best_feet = e.feet;
          }
        peer_minutes.push_back(to_the_minute(best));
        peer_feet.push_back(std::fabs(best_feet - w.feet));
      }
    }
    const auto mean = [](const std::vector<double>& v) {
      double sum = 0;
      for (double x : v) sum += x;
      return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    const double om = median(our_minutes), of = median(our_feet);
    const double pm = median(peer_minutes), pf = median(peer_feet);
    std::printf("%-26s %6zu | %7.3f  %8.4f  %5.2f | %7.3f  %8.4f  %5.2f\n", c.folder,
                our_minutes.size(), om, of, mean(our_minutes), pm, pf, mean(peer_minutes));
    EXPECT_LE(om, pm + 0.1);
    EXPECT_LE(of, pf + 0.003);
  }
}

}  // namespace
