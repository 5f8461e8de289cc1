// veltide's default prediction (each UTC year's factors, every constituent) against the turns of
// XTide's own curve, found apart from the times XTide lists: its one-minute values (`tide -m r`,
// six decimals) at the 100 stations and three months of its recorded outputs, each turn placed at
// the turn of a least-squares cubic through the minutes around it.
//
// Why not the listed times alone: XTide's root finder closes its bracket on the rate's zero to
// 15 seconds and gives the bracket's later end, so a listed high or low is 0 to 15 s after its
// curve's turn (Boston 2025-10-22: listed 04:17:21, its minutes peak at 04:17:08); and its scan
// steps at least 15 s, so two turns closer than that are not listed. Against the listed times a
// program that gives the exact turn has a median offset of some 7 s, whatever its curve.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/xtide_peer_outputs.h"
#include "forecast/output_clock.h"
#include "forecast/station_predictor.h"
#include "support/test_support.h"
#include "tools/databases/station_source.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string tide_binary = std::string(VELMAR_PEERS) + "/xtide/tide";

// Values once a minute from first_utc.
struct MinuteValues {
  std::int64_t first_utc = 0;
  std::vector<double> values;
};

// tide -m r -f c: "name,1801440000,0.223978" a line (the name's commas written as '|').
MinuteValues read_raw_values(const fs::path& file) {
  const std::string text = read_file_bytes(file);
  MinuteValues v;
  std::size_t start = 0;
  std::int64_t previous = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t b = text.rfind(',', end), a = text.rfind(',', b - 1);
    std::int64_t t = 0;
    double value = 0;
    if (b != std::string::npos && b > start && a != std::string::npos && a >= start &&
        std::from_chars(text.data() + a + 1, text.data() + b, t).ec == std::errc() &&
        std::from_chars(text.data() + b + 1, text.data() + end, value).ec == std::errc()) {
      if (v.values.empty())
        v.first_utc = t;
      else if (t != previous + 60)
        return {};  // not a minute's step: refused whole
      v.values.push_back(value);
      previous = t;
    }
    start = end + 1;
  }
  return v;
}

// The turn of the least-squares cubic through values[lo..hi] (minutes, lo <= centre <= hi),
// nearest `centre`: minutes from index 0, and the cubic's value there.
struct Vertex {
  double index = 0;
  double value = 0;
};
Vertex cubic_vertex(const std::vector<double>& values, std::size_t lo, std::size_t hi,
                    double centre) {
  // Normal equations of a + b x + c x^2 + d x^3, x = index - centre, values less values[lo]
  // (for conditioning).
  double m[4][5] = {};
  const double base = values[lo];
  for (std::size_t i = lo; i <= hi; ++i) {
    const double x = static_cast<double>(i) - centre, y = values[i] - base;
    const double p[4] = {1, x, x * x, x * x * x};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) m[r][c] += p[r] * p[c];
      m[r][4] += p[r] * y;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    for (int c = 0; c < 5; ++c) std::swap(m[col][c], m[pivot][c]);
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double k = m[r][col] / m[col][col];
      for (int c = col; c < 5; ++c) m[r][c] -= k * m[col][c];
    }
  }
  const double a = m[0][4] / m[0][0], b = m[1][4] / m[1][1], c = m[2][4] / m[2][2],
               d = m[3][4] / m[3][3];
  // b + 2c x + 3d x^2 = 0, the root nearest 0 (stable form; a parabola's when there is none).
  const double discriminant = c * c - 3 * b * d;
  const double x =
      discriminant >= 0 ? -b / (c + std::copysign(std::sqrt(discriminant), c)) : -b / (2 * c);
  return {centre + x, base + a + x * (b + x * (c + x * d))};
}

// The half-width of the fit, minutes: the cubic's error at the turn is a few thousandths of a
// second on a turn of a foot's range (its τ^5 term); wider it would reach neighbouring turns.
constexpr std::size_t fit_half_width = 5;

// The turns of a curve sampled once a minute: each change of sign of the differences between
// neighbouring values (a run of equal values between a rise and a fall is one turn, at its
// middle; one between two rises none), placed by cubic_vertex through the values within
// fit_half_width minutes of it, or within half the way to the neighbouring turns where those are
// nearer (at least two minutes each side).
std::vector<PeerEvent> curve_turns(const MinuteValues& v) {
  struct Centre {
    double index;
    bool maximum;
  };
  std::vector<Centre> centres;
  int sign = 0;
  std::size_t last = 0;  // the last difference of that sign
  for (std::size_t i = 0; i + 1 < v.values.size(); ++i) {
    const double d = v.values[i + 1] - v.values[i];
    if (d == 0) continue;
    const int s = d > 0 ? 1 : -1;
    if (sign != 0 && s != sign)
      centres.push_back({0.5 * static_cast<double>(last + 1 + i), sign > 0});
    sign = s;
    last = i;
  }
  std::vector<PeerEvent> turns;
  const double end = static_cast<double>(v.values.size() - 1);
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const double c = centres[k].index;
    double half = static_cast<double>(fit_half_width);
    if (k > 0) half = std::min(half, std::floor((c - centres[k - 1].index) / 2));
    if (k + 1 < centres.size()) half = std::min(half, std::floor((centres[k + 1].index - c) / 2));
    half = std::max(half, 2.0);
    const double lo = std::max(0.0, std::floor(c - half)), hi = std::min(end, std::ceil(c + half));
    if (hi - lo < 4) continue;  // at the ends of the values
    const Vertex at =
        cubic_vertex(v.values, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi), c);
    // A fit that leaves its samples is a turn the values do not place; kept at its middle.
    const double index = at.index >= lo && at.index <= hi ? at.index : c;
    turns.push_back({static_cast<double>(v.first_utc) + 60 * index, centres[k].maximum,
                     at.index >= lo && at.index <= hi
                         ? at.value
                         : v.values[static_cast<std::size_t>(std::lround(c))]});
  }
  return turns;
}

// One to one: each of `a` takes the nearest unused turn of `b` of the same kind within
// `window_seconds`; the index into `b` for each of `a`, or -1.
std::vector<long> match_one_to_one(const std::vector<PeerEvent>& a, const std::vector<PeerEvent>& b,
                                   double window_seconds) {
  std::vector<long> match(a.size(), -1);
  std::vector<bool> used(b.size(), false);
  std::size_t from = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    while (from < b.size() && b[from].utc_seconds < a[i].utc_seconds - window_seconds) ++from;
    double best = window_seconds;
    for (std::size_t j = from;
         j < b.size() && b[j].utc_seconds <= a[i].utc_seconds + window_seconds; ++j) {
      if (used[j] || b[j].maximum != a[i].maximum) continue;
      const double dt = std::fabs(b[j].utc_seconds - a[i].utc_seconds);
      if (dt <= best) {
        best = dt;
        match[i] = static_cast<long>(j);
      }
    }
    if (match[i] >= 0) used[static_cast<std::size_t>(match[i])] = true;
  }
  return match;
}

// Runs every command line at once, at most `parallel` at a time, each one's standard output
// into its file; false when one could not be started or failed.
bool run_all(const std::vector<std::vector<std::string>>& commands,
             const std::vector<fs::path>& outputs, std::size_t parallel) {
  std::size_t next = 0, running = 0;
  bool good = true;
  while (next < commands.size() || running > 0) {
    while (running < parallel && next < commands.size()) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, outputs[next].c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      std::vector<char*> argv;
      for (const std::string& a : commands[next]) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      pid_t pid = 0;
      const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      ++next;
      if (failed != 0) {
        good = false;
        continue;
      }
      ++running;
    }
    int status = 0;
    if (waitpid(-1, &status, 0) <= 0) break;
    --running;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) good = false;
  }
  return good;
}

std::string utc_text(std::int64_t utc_seconds) {
  const ClockReading r = read_clock(utc_clock(), utc_seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return text;
}

// How a turn one side has and the other not is explained.
enum class Unmatched {
  // Its partner (the other half of a small double turn: the turn before or after it) within
  // two minutes, or within 2e-6 of its value: one-minute values at six decimals cannot show it.
  too_small_for_the_minutes,
  // The double turn is shallower than the two curves' difference varies across it (over the
  // pair and five minutes either side): which curve has it is a matter of the curves, not of
  // finding the turns.
  shallower_than_the_curves_difference,
  // Neither: a turn missed or invented on a curve that agrees with XTide's.
  unexplained,
};

// `turns` the side that has the turn j (ours when `exact`, else XTide's curve's, which its
// minutes show however small); `ours_exact` and `peer` the two curves' minute values.
Unmatched explain(const std::vector<PeerEvent>& turns, std::size_t j, bool exact,
                  const MinuteValues& ours_exact, const MinuteValues& peer) {
  Unmatched why = Unmatched::unexplained;
  for (const std::size_t k : {j - 1, j + 1}) {
    if (k >= turns.size()) continue;
    const double apart = std::fabs(turns[k].utc_seconds - turns[j].utc_seconds);
    const double depth = std::fabs(turns[k].value - turns[j].value);
    if (exact && (apart < 120 || depth < 2e-6)) return Unmatched::too_small_for_the_minutes;
    const double first = std::min(turns[k].utc_seconds, turns[j].utc_seconds) - 300;
    const double last = std::max(turns[k].utc_seconds, turns[j].utc_seconds) + 300;
    double low = 1e300, high = -1e300;
    for (std::size_t i = 0; i < peer.values.size(); ++i) {
      const double t = static_cast<double>(peer.first_utc) + 60 * static_cast<double>(i);
      if (t < first || t > last) continue;
      const double d = ours_exact.values[i] - peer.values[i];
      low = std::min(low, d);
      high = std::max(high, d);
    }
    if (depth <= high - low) why = Unmatched::shallower_than_the_curves_difference;
  }
  return why;
}

constexpr const char* unmatched_names[] = {"too small for one-minute values",
                                           "shallower than the curves' difference", "unexplained"};

TEST(XTideCurve, OurTurnsAgainstTheTurnsOfXTidesOwnCurve) {
  SKIP_WITHOUT_DATABASE();
  if (!fs::exists(tide_binary)) GTEST_SKIP() << "XTide's tide not found at " << tide_binary;
  const std::vector<PeerStation> stations = peer_stations();
  if (stations.empty())
    GTEST_SKIP() << "XTide's recorded outputs not found in " << xtide_outputs_folder;
  ASSERT_EQ(stations.size(), 100u);
  const bool verbose = std::getenv("XTIDE_CURVE_VERBOSE") != nullptr;
  ScratchDirectory scratch;
  write_file_bytes(".disableXTidedisclaimer", "");
  setenv("HFILE_PATH", expected_database_path, 1);
  setenv("HOME", scratch.path().c_str(), 1);

  // XTide's one-minute values of each station and month, from an hour before the month to an
  // hour after it (so that a turn near the month's ends has its minutes), all runs first, eight
  // at a time; each turn is counted in the month it falls in.
  constexpr std::int64_t margin = 3600;
  std::vector<std::vector<std::string>> commands;
  std::vector<fs::path> files;
  for (const PeerStation& s : stations)
    for (const PeerMonth m : peer_months) {
      commands.push_back({tide_binary, "-l", s.name, "-b",
                          utc_text(month_start_utc(m) - margin).substr(0, 16), "-e",
                          utc_text(month_end_utc(m) + margin).substr(0, 16), "-z", "y", "-m", "r",
                          "-s", "00:01", "-f", "c"});
      files.push_back(scratch.path() / (std::to_string(s.record) + "-" + std::to_string(m.year)));
    }
  ASSERT_TRUE(run_all(commands, files, 8));

  std::vector<double> minutes, signed_seconds, heights;  // ours against XTide's curve
  std::vector<double> fit_seconds, fit_heights;          // the fit against our exact turns
  std::vector<double> listed_minus_curve;                // XTide's list against its curve
  std::size_t curve_count = 0, ours_count = 0, listed_count = 0, curve_unlisted = 0,
              listed_off_the_curve = 0;
  std::size_t missed[3] = {}, invented[3] = {};
  std::size_t file = 0;
  for (const PeerStation& s : stations) {
    SCOPED_TRACE(s.name);
    const FoundStation found = find_named_station("#" + std::to_string(s.record), std::nullopt);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    const std::vector<PeerEvent> listed_all = peer_events(s.record);
    for (const PeerMonth m : peer_months) {
      const MinuteValues values = read_raw_values(files[file++]);
      const std::int64_t from = month_start_utc(m), to = month_end_utc(m);
      ASSERT_EQ(values.first_utc, from - margin);
      ASSERT_EQ(values.values.size(), static_cast<std::size_t>((to - from + 2 * margin) / 60));
      const auto inside = [&](const PeerEvent& e) {
        return e.utc_seconds >= static_cast<double>(from) &&
               e.utc_seconds < static_cast<double>(to);
      };
      const std::vector<PeerEvent> curve = curve_turns(values);
      std::vector<PeerEvent> ours;
      for (const StationEvent& e : predicted_events(predictor, from - margin, to + margin))
        if (e.kind != EventKind::slack)
          ours.push_back({e.utc_seconds, is_maximum(e.kind), e.value});

      // The fit's own precision: our one-minute values, rounded to six decimals as XTide
      // prints them, through the same search, against our exact turns.
      MinuteValues ours_exact = values, ours_printed;
      predicted_values_at_step(predictor, values.first_utc, 60, values.values.size(),
                               ours_exact.values.data());
      ours_printed = ours_exact;
      for (double& x : ours_printed.values) x = std::round(x * 1e6) / 1e6;
      const std::vector<PeerEvent> fitted = curve_turns(ours_printed);
      const std::vector<long> fit_match = match_one_to_one(ours, fitted, 300);
      for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!inside(ours[i]) || fit_match[i] < 0) continue;
        const PeerEvent& f = fitted[static_cast<std::size_t>(fit_match[i])];
        fit_seconds.push_back(std::fabs(f.utc_seconds - ours[i].utc_seconds));
        fit_heights.push_back(std::fabs(f.value - ours[i].value));
      }

      // Ours against XTide's curve.
      const std::vector<long> match = match_one_to_one(curve, ours, 1800);
      std::vector<bool> taken(ours.size(), false);
      for (std::size_t i = 0; i < curve.size(); ++i) {
        if (match[i] >= 0) taken[static_cast<std::size_t>(match[i])] = true;
        if (!inside(curve[i])) continue;
        ++curve_count;
        if (match[i] < 0) {
          const Unmatched why = explain(curve, i, false, ours_exact, values);
          ++missed[static_cast<int>(why)];
          std::printf("  missed (%s): XTide's curve turns at %s (%s %.6f), ours not; %s\n",
                      unmatched_names[static_cast<int>(why)],
                      utc_text(std::llround(curve[i].utc_seconds)).c_str(),
                      curve[i].maximum ? "max" : "min", curve[i].value, s.name.c_str());
          continue;
        }
        const PeerEvent& o = ours[static_cast<std::size_t>(match[i])];
        minutes.push_back(std::fabs(o.utc_seconds - curve[i].utc_seconds) / 60);
        signed_seconds.push_back(curve[i].utc_seconds - o.utc_seconds);
        heights.push_back(std::fabs(o.value - curve[i].value));
      }
      for (std::size_t j = 0; j < ours.size(); ++j) {
        if (!inside(ours[j])) continue;
        ++ours_count;
        if (taken[j]) continue;
        const Unmatched why = explain(ours, j, true, ours_exact, values);
        ++invented[static_cast<int>(why)];
        std::printf("  invented (%s): ours turns at %s (%s %.6f), XTide's curve not; %s\n",
                    unmatched_names[static_cast<int>(why)],
                    utc_text(std::llround(ours[j].utc_seconds)).c_str(),
                    ours[j].maximum ? "max" : "min", ours[j].value, s.name.c_str());
      }

      // XTide's list against its own curve.
      std::vector<PeerEvent> listed;
      for (const PeerEvent& e : listed_all)
        if (e.utc_seconds >= static_cast<double>(from - margin) &&
            e.utc_seconds < static_cast<double>(to + margin))
          listed.push_back(e);
      std::sort(listed.begin(), listed.end(), [](const PeerEvent& a, const PeerEvent& b) {
        return a.utc_seconds < b.utc_seconds;
      });
      const std::vector<long> listed_match = match_one_to_one(curve, listed, 1800);
      std::vector<bool> listed_taken(listed.size(), false);
      for (std::size_t i = 0; i < curve.size(); ++i) {
        if (listed_match[i] >= 0) listed_taken[static_cast<std::size_t>(listed_match[i])] = true;
        if (!inside(curve[i])) continue;
        if (listed_match[i] < 0) {
          ++curve_unlisted;
          continue;
        }
        listed_minus_curve.push_back(listed[static_cast<std::size_t>(listed_match[i])].utc_seconds -
                                     curve[i].utc_seconds);
      }
      for (std::size_t j = 0; j < listed.size(); ++j)
        if (inside(listed[j])) {
          ++listed_count;
          if (!listed_taken[j]) ++listed_off_the_curve;
        }
    }
    if (verbose) std::printf("%5d %s done\n", s.record, s.name.c_str());
  }
  const auto share_within = [](const std::vector<double>& v, double low, double high) {
    return static_cast<double>(
               std::count_if(v.begin(), v.end(), [&](double x) { return x >= low && x <= high; })) /
           static_cast<double>(v.size());
  };
  const double fit_median = percentile(fit_seconds, 0.5), fit_p99 = percentile(fit_seconds, 0.99);
  std::printf(
      "The fit (a least-squares cubic through the minutes within 5 min of each turn, applied to "
      "our own one-minute values at six decimals, against our exact turns; %zu turns): |dt| "
      "median %.3f s, 99th percentile %.2f s, largest %.1f s; |dh| largest %.1e\n",
      fit_seconds.size(), fit_median, fit_p99, percentile(fit_seconds, 1.0),
      percentile(fit_heights, 1.0));
  const double bracketed = share_within(listed_minus_curve, -1, 16);
  std::printf(
      "XTide's list against its own curve (%zu listed): listed minus curve median %.2f s, 1st "
      "percentile %.2f s, 99th %.2f s, %.2f%% within [-1, 16] s; %zu curve turns unlisted, %zu "
      "listed turns not on the curve\n",
      listed_count, percentile(listed_minus_curve, 0.5), percentile(listed_minus_curve, 0.01),
      percentile(listed_minus_curve, 0.99), 100 * bracketed, curve_unlisted, listed_off_the_curve);
  const double median = percentile(minutes, 0.5), p99 = percentile(minutes, 0.99);
  const double height = percentile(heights, 0.5);
  const auto total = [](const std::size_t(&n)[3]) { return n[0] + n[1] + n[2]; };
  std::printf(
      "veltide's turns against the turns of XTide's curve (%zu; ours %zu): |dt| median %.3f min, "
      "99th percentile %.3f min, largest %.2f min; XTide's minus ours median %+.2f s; |dh| "
      "median %.6f, 99th percentile %.6f\n",
      curve_count, ours_count, median, p99, percentile(minutes, 1.0),
      percentile(signed_seconds, 0.5), height, percentile(heights, 0.99));
  for (int k = 0; k < 3; ++k)
    std::printf("  %-38s missed %zu, invented %zu\n", unmatched_names[k], missed[k], invented[k]);

  // The fit places a turn to a few hundredths of a second, and to a second on the flattest
  // turns (a range of hundredths of a foot, a curvature the six decimals barely show).
  EXPECT_LE(fit_median, 0.05);
  EXPECT_LE(fit_p99, 1.5);
  // XTide lists each turn 0 to 15 s after its curve's (the bracket's later end), within the
  // fit's precision.
  EXPECT_GE(bracketed, 0.995);
  EXPECT_NEAR(percentile(listed_minus_curve, 0.5), 7.5, 1.0);
  EXPECT_EQ(curve_unlisted, 0u);
  // Against its curve the aims are met: median at most 0.1 min, 99th percentile at most 1
  // min, misses and inventions at most 0.01 %, heights median at most 0.002. Reached: 0.076
  // min, 0.222 min (largest 5.3 min, at a flat turn of Lake Pontchartrain), none missed, none
  // invented, heights 0.00014. Most of the median is one offset: XTide's turns come 4.5 s after
  // ours at the median, because its tables take the mean longitudes in Terrestrial Time
  // (their V0+u of M2 about 0.04 degree below ours in 2027) and veltide in universal time, as NOAA
  // does (NOAA's tables: every high and low to the minute, against 14 of 16 with Terrestrial
  // Time, where this median was 0.037 min). The bounds hold what is reached.
  EXPECT_LE(median, 0.08);
  EXPECT_LE(p99, 0.23);
  EXPECT_LE(static_cast<double>(total(missed)) / static_cast<double>(curve_count), 1e-4);
  EXPECT_LE(static_cast<double>(total(invented)) / static_cast<double>(ours_count), 1e-4);
  EXPECT_LE(height, 1.5e-4);
  // No turn missed or invented where the two curves agree to better than the turn's depth.
  EXPECT_EQ(missed[2], 0u);
  EXPECT_EQ(invented[2], 0u);
}

}  // namespace
