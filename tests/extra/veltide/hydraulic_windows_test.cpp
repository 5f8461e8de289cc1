// The windows of speed under a value at the two hydraulic current stations of the database
// (#3 Hell Gate, #11 Isanotski Strait) over a year, against a scan of the station's own values
// at every second: each edge where the signed root itself crosses the speed, not at the slack
// where its slope is unbounded, and --min keeping exactly the windows that long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "forecast/station_predictor.h"
#include "tools/databases/station_source.h"
#include "tools/veltide/veltide_options.h"
#include "tools/veltide/veltide_run.h"

namespace {

constexpr std::int64_t year_start = 1798761600;  // 2027-01-01 00:00 UTC
constexpr std::int64_t year_end = 1830297600;    // 2028-01-01 00:00 UTC

struct Span {
  std::int64_t start = 0, end = 0;  // UTC seconds
};

struct Rule {
  double under_knots = 0;
  std::int64_t minimum_seconds = 0;
  std::string min_option;  // as typed, empty for none
};

// "2027-06-10T13:35+00:00" as UTC seconds.
std::int64_t utc_of(const std::string& text) {
  std::tm tm{};
  std::istringstream in(text);
  in >> std::get_time(&tm, "%Y-%m-%dT%H:%M");
  return static_cast<std::int64_t>(timegm(&tm));
}

// The windows veltide gives for the year in UTC, read from its CSV: start and end fields.
std::vector<Span> program_windows(const std::string& station, const Rule& rule) {
  // --monthly: the scan predicts as the dialogue does.
  std::vector<std::string> args = {"--monthly",
                                   "--from",
                                   "2027-01-01",
                                   "--to",
                                   "2027-12-31",
                                   "--zone",
                                   "utc",
                                   "--format",
                                   "csv",
                                   "--under",
                                   std::to_string(rule.under_knots)};
  if (!rule.min_option.empty()) args.insert(args.end(), {"--min", rule.min_option});
  args.push_back(station);
  const std::string csv = run_veltide(parse_veltide_options(args), year_start);
  std::vector<Span> spans;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    spans.push_back({utc_of(line.substr(0, comma)), utc_of(line.substr(comma + 1))});
  }
  return spans;
}

// The runs of whole seconds in [from, to) whose value's speed is under each rule's, from the
// station's own value at each second; a run is [first second, last second + 1).
std::vector<std::vector<Span>> scanned_runs(const FoundStation& found, std::int64_t from,
                                            std::int64_t to, const std::vector<Rule>& rules) {
  StationPredictor predictor = station_predictor(found, found.standard_offset_hours.value_or(0));
  prepare_span(predictor, from, to);
  std::vector<std::vector<Span>> runs(rules.size());
  std::vector<bool> inside(rules.size(), false);
  for (std::int64_t t = from; t < to; ++t) {
    const double speed = std::fabs(predicted_at(predictor, t).value);
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const bool holds = speed < rules[r].under_knots;
      if (holds && !inside[r]) runs[r].push_back({t, t + 1});
      if (holds) runs[r].back().end = t + 1;
      inside[r] = holds;
    }
  }
  return runs;
}

// The year's runs, scanned in pieces side by side and joined where a run crosses a seam.
std::vector<std::vector<Span>> scanned_year(const FoundStation& found,
                                            const std::vector<Rule>& rules) {
  constexpr int pieces = 4;
  std::vector<std::vector<std::vector<Span>>> parts(pieces);
  std::vector<std::thread> threads;
  const std::int64_t piece = (year_end - year_start) / pieces;
  for (int p = 0; p < pieces; ++p) {
    const std::int64_t from = year_start + p * piece;
    const std::int64_t to = p + 1 == pieces ? year_end : from + piece;
    threads.emplace_back([&, p, from, to] { parts[p] = scanned_runs(found, from, to, rules); });
  }
  for (std::thread& t : threads) t.join();
  std::vector<std::vector<Span>> runs(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) {
    for (const auto& part : parts) {
      for (const Span& s : part[r]) {
        if (!runs[r].empty() && runs[r].back().end == s.start) {
          runs[r].back().end = s.end;
        } else {
          runs[r].push_back(s);
        }
      }
    }
    // The minimum is applied by the matching, which allows for the scan's one second.
  }
  return runs;
}

TEST(HydraulicWindows, EdgesWithinAMinuteOfAOneSecondScanOverAYear) {
  SKIP_WITHOUT_DATABASE();
  // Speeds at which Hell Gate's windows are minutes long, a slack's passing included; a
  // minimum that keeps some windows and drops others.
  const std::vector<Rule> rules = {{0.5, 0, ""}, {0.3, 0, ""}, {1.0, 0, ""}, {0.5, 8 * 60, "8m"}};
  for (const char* station : {"#3", "#11"}) {
    SCOPED_TRACE(station);
    const FoundStation found = find_named_station(station, std::nullopt);
    ASSERT_TRUE(is_hydraulic(kind_of(found.station)));
    const std::vector<std::vector<Span>> want = scanned_year(found, rules);
    for (std::size_t r = 0; r < rules.size(); ++r) {
      SCOPED_TRACE("under " + std::to_string(rules[r].under_knots) + " min " + rules[r].min_option);
      const std::vector<Span> got = program_windows(station, rules[r]);
      ASSERT_GT(want[r].size(), 500u);
      // Each scanned window is matched by the program's window that overlaps it, both edges
      // within a minute; one whose scanned length lies within a minute of the minimum may
      // be kept or left out. Every window of the program matches one.
      int faults = 0;
      std::int64_t worst = 0;  // seconds, for the summary
      std::size_t compared = 0;
      const auto fault = [&](const std::string& what) {
        if (++faults <= 5) ADD_FAILURE() << what;
      };
      std::size_t g = 0;
      for (const Span& s : want[r]) {
        // Shorter than the minimum by more than a minute: never shown; within a minute of
        // it: either.
        const std::int64_t over_minimum = s.end - s.start - rules[r].minimum_seconds;
        const bool optional = rules[r].minimum_seconds > 0 && std::llabs(over_minimum) <= 60;
        const bool dropped = rules[r].minimum_seconds > 0 && over_minimum < -60;
        const bool required = !optional && !dropped;  // every window when no minimum
        while (g < got.size() && got[g].end < s.start - 60) {
          fault("an extra window from " + std::to_string(got[g].start));
          ++g;
        }
        if (g < got.size() && got[g].start <= s.end + 60) {
          worst = std::max<std::int64_t>(
              {worst, std::llabs(got[g].start - s.start), std::llabs(got[g].end - s.end)});
          ++compared;
          if (dropped) fault("a window shorter than the minimum from " + std::to_string(s.start));
          if (std::llabs(got[g].start - s.start) > 60 || std::llabs(got[g].end - s.end) > 60)
            fault("got " + std::to_string(got[g].start) + " to " + std::to_string(got[g].end) +
                  ", scan " + std::to_string(s.start) + " to " + std::to_string(s.end));
          ++g;
        } else if (required) {
          fault("no window for the scan's " + std::to_string(s.start) + " to " +
                std::to_string(s.end));
        }
      }
      for (; g < got.size(); ++g) fault("an extra window from " + std::to_string(got[g].start));
      std::cout << station << " under " << rules[r].under_knots << " kn"
                << (rules[r].min_option.empty() ? "" : " min " + rules[r].min_option) << ": "
                << compared << " windows, edges at most " << worst
                << " s from the scan (minute rounding included)\n";
      EXPECT_EQ(faults, 0);
    }
  }
}

}  // namespace
