// veltide's default prediction (each UTC year's factors, every constituent) against XTide's
// recorded highs and lows (floods and ebbs, with their weakenings) at 100 random reference
// stations of xtide-data in three months each (2027-02, 1975-08, 2055-11, in UTC): events
// matched one to one (same kind of turn, nearest within 30 minutes), with the median and the
// 99th percentile of |dt|, the misses and inventions, and the median height difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/xtide_peer_outputs.h"
#include "forecast/output_clock.h"
#include "forecast/station_predictor.h"
#include "tools/databases/station_source.h"

namespace {

TEST(XTideOutputs, HighsAndLowsAtOneHundredStationsMatchedOneToOne) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<PeerStation> stations = peer_stations();
  if (stations.empty())
    GTEST_SKIP() << "XTide's recorded outputs not found in " << xtide_outputs_folder;
  std::vector<double> minutes, heights, listed_minus_ours;
  std::size_t peer_count = 0, ours_count = 0, missed = 0, invented = 0;
  int station_count = 0;
  for (const PeerStation& station : stations) {
    const int record = station.record;
    const std::vector<PeerEvent> peer = peer_events(record);
    if (peer.empty()) continue;
    ++station_count;
    const FoundStation found = find_named_station("#" + std::to_string(record), std::nullopt);
    StationPredictor predictor =
        station_predictor(found, found.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    std::vector<StationEvent> ours;
    for (const PeerMonth m : peer_months) {
      for (const StationEvent& e :
           predicted_events(predictor, month_start_utc(m), month_end_utc(m)))
        if (e.kind != EventKind::slack) ours.push_back(e);
    }
    peer_count += peer.size();
    ours_count += ours.size();
    // One to one: each peer event takes the nearest unused event of ours of the same kind
    // of turn within 30 minutes.
    std::vector<bool> used(ours.size(), false);
    std::size_t matched = 0;
    for (const PeerEvent& p : peer) {
      std::size_t best = ours.size();
      double best_dt = 1800;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        if (used[i] || is_maximum(ours[i].kind) != p.maximum) continue;
        const double dt = std::fabs(ours[i].utc_seconds - p.utc_seconds);
        if (dt <= best_dt) {
          best_dt = dt;
          best = i;
        }
      }
      if (best == ours.size()) {
        ++missed;
        continue;
      }
      used[best] = true;
      ++matched;
      minutes.push_back(best_dt / 60);
      listed_minus_ours.push_back(p.utc_seconds - ours[best].utc_seconds);
      // XTide prints two decimals.
      heights.push_back(std::fabs(std::round(ours[best].value * 100) / 100 - p.value));
    }
    invented += ours.size() - matched;
    if (std::getenv("XTIDE_OUTPUTS_VERBOSE")) {
      std::vector<double> own(minutes.end() - static_cast<long>(matched), minutes.end());
      std::vector<double> own_h(heights.end() - static_cast<long>(matched), heights.end());
      std::printf("%5d %-9s median %.3f max %.2f dh %.3f missed+invented %zu %s\n", record,
                  station.kind.c_str(), percentile(own, 0.5), percentile(own, 1.0),
                  percentile(own_h, 0.5), peer.size() - matched + ours.size() - matched,
                  found.name.c_str());
    }
  }
  ASSERT_EQ(station_count, 100);
  const double median_minutes = percentile(minutes, 0.5);
  const double p99_minutes = percentile(minutes, 0.99);
  const double median_height = percentile(heights, 0.5);
  const double miss_share = static_cast<double>(missed) / static_cast<double>(peer_count);
  const double invent_share = static_cast<double>(invented) / static_cast<double>(ours_count);
  const double signed_median = percentile(listed_minus_ours, 0.5);
  const double bracketed =
      static_cast<double>(std::count_if(listed_minus_ours.begin(), listed_minus_ours.end(),
                                        [](double dt) { return dt >= 0 && dt <= 15; })) /
      static_cast<double>(listed_minus_ours.size());
  std::printf(
      "veltide's turns against XTide's listed events (%zu; ours %zu): |dt| median %.3f min, 99th "
      "percentile %.3f min, largest %.2f min; listed minus ours median %+.2f s, %.1f%% within "
      "[0, 15] s; missed %zu (%.4f%%), invented %zu (%.4f%%); |dh| median %.4f, 99th "
      "percentile %.4f\n",
      peer_count, ours_count, median_minutes, p99_minutes, percentile(minutes, 1.0), signed_median,
      100 * bracketed, missed, 100 * miss_share, invented, 100 * invent_share, median_height,
      percentile(heights, 0.99));
  // Measured: median 0.204 min, 99th percentile 0.413 min, none missed, none invented,
  // heights median 0.000; listed minus ours median +12.2 s, 60 % within [0, 15] s.
  // The median cannot reach the aim of 0.1 min for a program that gives the exact turn: XTide's
  // root finder stops once its bracket on the rate's zero is 15 s wide and lists the bracket's
  // later end, so its listed times are 0 to 15 s after its own curve's turns (7.3 s median,
  // 99.8 % within [-1, 16] s of the turns fitted to its one-minute values; see
  // xtide_curve_test.cpp), and a median of about 7 s (0.12 min) is left even where the two
  // curves agree exactly. Against XTide's curve's turns the aims are met (0.076 min median).
  // The other 4.5 s of the signed median are XTide's tables: they take the mean longitudes in
  // Terrestrial Time and veltide, as NOAA does, in universal time, so XTide's turns come a
  // little later. (With Terrestrial Time here too: 0.160 min, 0.322 min and +9.6 s.) The
  // bounds hold what is reached.
  EXPECT_LE(median_minutes, 0.21);
  EXPECT_LE(p99_minutes, 0.42);
  EXPECT_LE(miss_share, 1e-4);
  EXPECT_LE(invent_share, 1e-4);
  EXPECT_LE(median_height, 0.002);
  // The bracket: listed minus ours about half of 15 s, plus the 4.5 s of the time scales.
  EXPECT_GE(signed_median, 10.5);
  EXPECT_LE(signed_median, 13.5);
  EXPECT_GE(bracketed, 0.55);
}

}  // namespace
