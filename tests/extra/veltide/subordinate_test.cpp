// Subordinate stations with published differences, at every subordinate station of the
// database for a sample month: veltide's highs and lows (floods and ebbs) must be exactly
// the reference station's extremes moved by the database's time differences and scaled by
// its ratios (or shifted by its height differences), none invented or lost, and its values
// must pass through them; its slack water, where the database gives the slack's own
// offset, is the reference's slack moved by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "extra/velimport/database_test_support.h"
#include "forecast/station_predictor.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/station_source.h"

namespace {

// Hours x 100 + minutes, the sign on both, as minutes.
double minutes_of(int hours_and_minutes) {
  return hours_and_minutes / 100 * 60 + hours_and_minutes % 100;
}

struct Tally {
  int stations = 0, refused = 0, events = 0, faults = 0, value_faults = 0, slacks = 0,
      slack_faults = 0;
  std::string first_faults;
};

void check_subordinate(const StationSummary& summary, std::int64_t from, std::int64_t to,
                       Tally& tally) {
  const auto sub = read_database_subordinate(summary.record_number);
  FoundStation found, reference;
  try {
    found = find_named_station("#" + std::to_string(summary.record_number), std::nullopt);
    reference = find_named_station("#" + std::to_string(sub->reference_record), std::nullopt);
  } catch (const std::runtime_error&) {
    ++tally.refused;
    return;
  }
  ++tally.stations;
  auto fault = [&](int& count, const std::string& what) {
    if (++count <= 5)
      tally.first_faults += "\n  #" + std::to_string(summary.record_number) + " " + what;
  };
  StationPredictor predictor = station_predictor(found, *found.standard_offset_hours);
  prepare_span(predictor, from, to);
  std::vector<StationEvent> got = predicted_events(predictor, from, to);
  std::erase_if(got, [](const StationEvent& e) { return e.kind == EventKind::slack; });

  // The reference's own extremes, a day either side, moved by the database's differences.
  const bool current = is_current(kind_of(reference.station));
  // Many subordinate stations share a reference station: its extremes are found once.
  static std::map<int, std::vector<StationEvent>> reference_events;
  if (!reference_events.contains(sub->reference_record)) {
    MonthlyPrediction reference_prediction =
        monthly_prediction(reference.station, *reference.standard_offset_hours);
    reference_events[sub->reference_record] =
        station_events(reference_prediction, from - 86400, to + 86400);
  }
  std::vector<StationEvent> want;
  for (const StationEvent& e : reference_events[sub->reference_record]) {
    if (e.kind == EventKind::slack) continue;
    const bool maximum =
        e.kind == EventKind::high || e.kind == EventKind::flood || e.kind == EventKind::min_ebb;
    const bool high_side = current ? e.value > 0 : maximum;
    const double ratio = high_side ? sub->high_level_multiply : sub->low_level_multiply;
    StationEvent moved = e;
    moved.utc_seconds += 60 * minutes_of(maximum ? sub->high_time_add : sub->low_time_add);
    moved.value =
        e.value * (ratio == 0 ? 1 : ratio) + (high_side ? sub->high_level_add : sub->low_level_add);
    if (moved.utc_seconds >= static_cast<double>(from) &&
        moved.utc_seconds < static_cast<double>(to))
      want.push_back(moved);
  }
  std::stable_sort(want.begin(), want.end(), [](const StationEvent& a, const StationEvent& b) {
    return a.utc_seconds < b.utc_seconds;
  });
  // Slack water where its own offset is published: the reference's slack before flood
  // (before ebb) moved by the flood-begins (ebb-begins) difference.
  const auto& all_reference = reference_events[sub->reference_record];
  const std::vector<StationEvent> all = predicted_events(predictor, from, to);
  for (std::size_t i = 0; i + 1 < all_reference.size(); ++i) {
    const StationEvent& slack = all_reference[i];
    if (slack.kind != EventKind::slack) continue;
    const bool before_flood = all_reference[i + 1].kind == EventKind::flood;
    const bool before_ebb = all_reference[i + 1].kind == EventKind::ebb;
    if (!(before_flood && sub->flood_begins_given) && !(before_ebb && sub->ebb_begins_given))
      continue;
    const double at =
        slack.utc_seconds + 60 * minutes_of(before_flood ? sub->flood_begins : sub->ebb_begins);
    // Away from the span's ends, where a neighbouring extreme may lie outside it.
    if (at < static_cast<double>(from) + 86400 || at >= static_cast<double>(to) - 86400) continue;
    ++tally.slacks;
    const bool found_it = std::any_of(all.begin(), all.end(), [&](const StationEvent& e) {
      return e.kind == EventKind::slack && std::fabs(e.utc_seconds - at) < 1;
    });
    if (!found_it) fault(tally.slack_faults, "slack at " + std::to_string(at) + " missing");
  }
  tally.events += static_cast<int>(want.size());
  if (got.size() != want.size()) {
    fault(tally.faults,
          std::to_string(got.size()) + " events, want " + std::to_string(want.size()));
    return;
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i].kind != want[i].kind || std::fabs(got[i].utc_seconds - want[i].utc_seconds) > 1e-6 ||
        std::fabs(got[i].value - want[i].value) > 1e-9)
      fault(tally.faults, "event " + std::to_string(i) + " differs");
    // The values pass through the extremes.
    const auto at = static_cast<std::int64_t>(std::llround(got[i].utc_seconds));
    if (std::fabs(predicted_at(predictor, at).value - got[i].value) > 0.005)
      fault(tally.value_faults, "value at event " + std::to_string(i));
  }
}

TEST(SubordinateStations, HighsAndLowsAreTheReferencesMovedAndScaledAtEverySubordinate) {
  SKIP_WITHOUT_DATABASE();
  const std::int64_t from = 1801440000;  // 2027-02-01 00:00 UTC
  const std::int64_t to = from + 28 * 86400;
  Tally tally;
  ScratchDirectory scratch;
  for (const StationSummary& s : database_stations())
    if (s.subordinate) check_subordinate(s, from, to, tally);
  std::cout << "[figures] subordinate stations, 2027-02: " << tally.stations << " checked ("
            << tally.refused << " refused), " << tally.events << " moved extremes, " << tally.slacks
            << " slacks with published offsets\n";
  EXPECT_GT(tally.stations, 3000);
  EXPECT_EQ(tally.faults, 0) << tally.first_faults;
  EXPECT_EQ(tally.value_faults, 0) << tally.first_faults;
  EXPECT_EQ(tally.slack_faults, 0) << tally.first_faults;
}

}  // namespace
