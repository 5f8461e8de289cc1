// The extremes search of the highs-and-lows report, checked over the database's reference
// stations: each station imported by velimport's own code into a scratch directory of its
// own, loaded from the data file it wrote, and searched over a month between 1901 and 2099
// with the report's own search loop. Each station-month must give a list that ends (more
// than 400 extremes in a month counts as endless), with times strictly increasing and highs
// and lows (floods and ebbs) alternating; every extreme must lie within the minute of a
// sign change of the rate sampled every minute, widened by the refinement's 0.005 hours;
// and every sign change of that scan lying more than 1.5 hours from both its neighbours must
// be found (two turns closer together than the coarse step may both be skipped).
//
// The test suite runs a fixed sample (a few hundred station-months, seed 1). By hand, every
// reference station over a larger seed range:
//
//     VELMAR_SEARCH_SEEDS=20 build/tests/extra/velimport/test_velimport
//         --gtest_filter='ExtremeSearchOverDatabaseStations.*'    (one command line)
//
// runs each station with seeds 1 to 20, one random month per station and seed, and prints
// the counts of the station-months that fail each check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/velimport/direct_harmonic_sum.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/extreme_search.h"
#include "stationfiles/station_file.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/station_import.h"

namespace {

constexpr int first_year = 1901;
constexpr int last_year = 2099;
constexpr int sample_size = 300;  // station-months of the fixed sample, besides the fixed ones
constexpr std::size_t endless_count = 400;
constexpr double coarse_step_hours = 1.5;
constexpr double widening_hours = 0.005;

struct StationMonth {
  int record_number;
  int year;
  int month;
};

// A month drawn from `rng`: the raw 32-bit outputs of mt19937 are the same everywhere, so
// the sample is too (a distribution object would be the library's own choice).
StationMonth random_month(std::mt19937& rng, int record_number) {
  const int year = first_year + static_cast<int>(rng() % (last_year - first_year + 1));
  const int month = 1 + static_cast<int>(rng() % 12);
  return {record_number, year, month};
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return days[month - 1] + (month == 2 && leap);
}

// The extremes of a case as the report finds them: its loop, with its limit one year past
// the end; stopped after `endless_count` + 1 extremes.
struct Found {
  std::vector<EngineExtreme> extremes;
  bool endless = false;
};
Found search_as_the_report_does(const PredictionTerms& terms, double interval_hours) {
  const auto evaluate = [&terms](double t) { return evaluate_tide(terms, t); };
  Found found;
  ExtremeSearch search;
  search.sample = evaluate(search.hours_from_start);
  search.previous_rate = search.sample.tide_rate;
  while (interval_hours > search.hours_from_start) {
    if (!find_next_extreme(search, coarse_step_hours, interval_hours + give_up_hours_past_end,
                           evaluate))
      break;
    found.extremes.push_back({search.hours_from_start, search.sample.tide_value});
    if (found.extremes.size() > endless_count) {
      found.endless = true;
      break;
    }
  }
  return found;
}

// The sign changes of the rate between whole minutes m and m + 1 from 0 to `end_hours`:
// the first minute of each.
std::vector<long> scan_sign_changes(const PredictionTerms& terms, double end_hours) {
  std::vector<long> changes;
  bool rising = evaluate_tide(terms, 0).tide_rate > 0;
  for (long m = 0; static_cast<double>(m) / 60.0 < end_hours; ++m) {
    const bool next = evaluate_tide(terms, static_cast<double>(m + 1) / 60.0).tide_rate > 0;
    if (next != rising) changes.push_back(m);
    rising = next;
  }
  return changes;
}

// What went wrong in one station-month (all false: it passed).
struct Faults {
  bool endless = false;
  bool not_increasing = false;
  bool not_alternating = false;
  bool off_the_scan = false;  // an extreme away from every sign change, or two at one
  bool missing = false;       // an isolated sign change of the scan not found
  std::string detail;
  bool any() const {
    return endless || not_increasing || not_alternating || off_the_scan || missing;
  }
};

Faults check_station_month(const PredictionTerms& terms, double interval_hours) {
  Faults faults;
  std::ostringstream detail;
  const Found found = search_as_the_report_does(terms, interval_hours);
  const auto& e = found.extremes;
  faults.endless = found.endless;
  if (found.endless) detail << " endless, repeating t=" << e.back().hours_from_start << ";";

  for (std::size_t k = 1; k < e.size(); ++k) {
    if (!(e[k].hours_from_start > e[k - 1].hours_from_start)) {
      if (!faults.not_increasing)
        detail << " t=" << e[k].hours_from_start << " not after the last;";
      faults.not_increasing = true;
    }
    // A high is followed by a lower value and a low by a higher one.
    if (k >= 2 && (e[k].value > e[k - 1].value) == (e[k - 1].value > e[k - 2].value)) {
      if (!faults.not_alternating)
        detail << " t=" << e[k].hours_from_start << " does not alternate;";
      faults.not_alternating = true;
    }
  }

  const double scan_end = std::max(interval_hours, e.empty() ? 0.0 : e.back().hours_from_start);
  const std::vector<long> changes = scan_sign_changes(terms, scan_end + 3);
  std::vector<int> hits(changes.size(), 0);
  for (const auto& x : e) {
    bool matched = false;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (x.hours_from_start >= static_cast<double>(changes[i]) / 60.0 - widening_hours &&
          x.hours_from_start <= static_cast<double>(changes[i] + 1) / 60.0 + widening_hours) {
        matched = true;
        if (++hits[i] == 2) faults.off_the_scan = true;
        break;
      }
    }
    if (!matched) {
      if (!faults.off_the_scan) detail << " t=" << x.hours_from_start << " off the scan;";
      faults.off_the_scan = true;
    }
  }
  if (!found.endless) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const double at = static_cast<double>(changes[i]) / 60.0;
      if (at > scan_end) break;
      const bool isolated =
          (i == 0 || at - static_cast<double>(changes[i - 1]) / 60.0 > coarse_step_hours) &&
          (i + 1 == changes.size() ||
           static_cast<double>(changes[i + 1]) / 60.0 - at > coarse_step_hours);
      if (isolated && hits[i] == 0) {
        if (!faults.missing) detail << " turn at minute " << changes[i] << " missing;";
        faults.missing = true;
      }
    }
  }
  faults.detail = detail.str();
  return faults;
}

struct Tally {
  int checked = 0, refused = 0, failed = 0;
  int endless = 0, not_increasing = 0, not_alternating = 0, off_the_scan = 0, missing = 0;
  std::vector<std::string> failures;  // the first few, for the message
};

void check_one(const StationMonth& sm, Tally& tally) {
  const auto station = read_database_station(sm.record_number);
  ASSERT_TRUE(station) << "record #" << sm.record_number;
  ScratchDirectory scratch;
  std::string file_name;
  try {
    file_name = import_station(*station, std::nullopt).file_name;
  } catch (const ImportError&) {
    ++tally.refused;  // a station this system cannot hold
    return;
  }
  const StationConstants loaded = load_station_file(file_name, 0).station;
  const int days = days_in_month(sm.year, sm.month);
  const double start = julian_day_number(sm.year, sm.month, 1);
  const PredictionTerms terms = engine_terms(loaded, start, start + days, false);
  const Faults faults = check_station_month(terms, 24.0 * days);
  ++tally.checked;
  if (!faults.any()) return;
  ++tally.failed;
  tally.endless += faults.endless;
  tally.not_increasing += faults.not_increasing;
  tally.not_alternating += faults.not_alternating;
  tally.off_the_scan += faults.off_the_scan;
  tally.missing += faults.missing;
  if (tally.failures.size() < 20) {
    std::ostringstream line;
    line << "#" << sm.record_number << " " << station->name_utf8 << " " << sm.year << "/"
         << sm.month << ":" << faults.detail;
    tally.failures.push_back(line.str());
  }
}

// The station-months to check: without `seeds`, the fixed sample (the hydraulic current
// stations and the first tide and current stations of the database always, then random
// stations and months with seed 1); with it, every reference station once per seed.
std::vector<StationMonth> station_months(const std::vector<StationSummary>& stations,
                                         std::optional<int> seeds) {
  std::vector<StationMonth> months;
  if (seeds) {
    for (int seed = 1; seed <= *seeds; ++seed) {
      std::mt19937 rng(static_cast<std::uint32_t>(seed));
      for (const auto& s : stations) months.push_back(random_month(rng, s.record_number));
    }
    return months;
  }
  std::mt19937 rng(1);
  bool tide = false, current = false;
  for (const auto& s : stations) {
    const bool hydraulic = s.level_units == "knots^2";
    const bool is_current = s.level_units == "knots";
    if (hydraulic || (is_current && !current) || (!is_current && !hydraulic && !tide))
      months.push_back(random_month(rng, s.record_number));
    current = current || is_current;
    tide = tide || (!is_current && !hydraulic);
  }
  for (int i = 0; i < sample_size; ++i)
    months.push_back(random_month(rng, stations[rng() % stations.size()].record_number));
  return months;
}

TEST(ExtremeSearchOverDatabaseStations, EndsAlternatesAndFindsEveryIsolatedTurn) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<StationSummary> stations = reference_stations();
  ASSERT_FALSE(stations.empty());
  std::optional<int> seeds;
  if (const char* text = std::getenv("VELMAR_SEARCH_SEEDS")) seeds = std::atoi(text);

  Tally tally;
  for (const StationMonth& sm : station_months(stations, seeds)) check_one(sm, tally);

  std::cout << "[figures] extremes search: " << tally.checked << " station-months checked ("
            << tally.refused << " stations refused by the import), " << tally.failed
            << " failing: endless " << tally.endless << ", not increasing " << tally.not_increasing
            << ", not alternating " << tally.not_alternating << ", off the scan "
            << tally.off_the_scan << ", isolated turn missing " << tally.missing << "\n";
  std::string failures;
  for (const auto& f : tally.failures) failures += "\n  " + f;
  EXPECT_GT(tally.checked, 100);
  EXPECT_EQ(tally.failed, 0) << failures;
}

}  // namespace
