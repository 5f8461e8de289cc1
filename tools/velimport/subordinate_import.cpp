/*
 * Turns a subordinate station into a data file of its own. The reference's constants go through
 * layout-H text and back, a plan of differences is made against them, and the station derived from
 * both is named and stored under the directory's lock. Before the store, the derived station is
 * read back from its own file text and its extremes over a fixed month are compared with the
 * reference's moved ones. That comparison is only reported: poor agreement does not stop the
 * import.
 */
#include "tools/velimport/subordinate_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/locations.h"
#include "common/station_store.h"
#include "forecast/moved_extreme.h"
#include "harmonic/time_scale.h"
#include "prediction/extreme_search.h"
#include "prediction/interval_prediction.h"
#include "stationfiles/station_record.h"
#include "tools/databases/imported_facts.h"
#include "tools/databases/station_conversion.h"

namespace {

// Takes a copy because sorting reorders it. An odd count gives the middle value, an even one the
// mean of the middle two: 1, 2, 4, 9 gives 3. An empty list gives 0.
double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

// Pairing runs from the reference to the derived station. A derived extreme that no reference
// extreme picks is not counted, and one derived extreme may be picked by more than one reference
// extreme.
Agreement compare_with_reference(const StationConstants& derived, const StationConstants& reference,
                                 const SubordinatePlan& plan) {
  const std::vector<PredictedExtreme> got =
      predicted_extremes(derived, agreement_start_day, agreement_days);
  // The reference a day either side, so that extremes moved into the month are there.
  const std::vector<PredictedExtreme> reference_extremes =
      predicted_extremes(reference, agreement_start_day - 1, agreement_days + 2);
  std::vector<double> minutes, heights;
  int unpaired = 0;
  for (const PredictedExtreme& r : reference_extremes) {
    // The reference's hours count from a day before the month, so a day is taken off to put them
    // on the derived station's scale. An extreme at hour 30 with a shift of 1.5 belongs at hour
    // 7.5 of the month.
    const double hours =
        r.hours - hours_per_day + (r.high ? plan.high_shift_hours : plan.low_shift_hours);
    // Keeps hours from 0 up to but not including 744 (31 days), the span the derived extremes were
    // predicted for; outside it a partner could be missing merely because it was not predicted.
    if (hours < 0 || hours >= agreement_days * hours_per_day) continue;
    // A tide station without ratios is shifted by the height differences; otherwise the
    // value is scaled by the ratio.
    const bool shifted =
        station_kind_of(reference.station_kind) == StationKind::tide && !plan.ratio_heights;
    // One of the two adjustments is always neutral: a multiplier of 1 when heights are shifted, an
    // added height of 0 when they are scaled.
    const double value = moved_extreme_value(
        r.value, shifted ? 1 : (r.high ? plan.high_multiply : plan.low_multiply),
        shifted ? (r.high ? plan.high_add : plan.low_add) : 0);
    const PredictedExtreme* nearest = nullptr;
    for (const PredictedExtreme& g : got) {
      // Highs pair with highs and lows with lows; otherwise a low close in time could pass for a
      // badly wrong high.
      if (g.high != r.high) continue;
      if (!nearest || std::fabs(g.hours - hours) < std::fabs(nearest->hours - hours)) nearest = &g;
    }
    // `nearest` stays null when the derived station has no extreme of this kind. A gap of exactly
    // the window still counts as paired.
    if (!nearest || std::fabs(nearest->hours - hours) > pairing_window_hours) {
      ++unpaired;
      continue;
    }
    // Absolute values, so that early and late extremes do not cancel out in the median: a quarter
    // of an hour either way counts as 15 minutes.
    minutes.push_back(std::fabs(nearest->hours - hours) * 60);
    heights.push_back(std::fabs(nearest->value - value));
  }
  // With no pairs every median and largest value stays 0, which looks like perfect agreement;
  // `compared` tells the two apart.
  Agreement a;
  a.compared = static_cast<int>(minutes.size());
  a.unpaired = unpaired;
  a.median_minutes = median_of(minutes);
  a.median_height = median_of(heights);
  for (double m : minutes) a.largest_minutes = std::max(a.largest_minutes, m);
  for (double h : heights) a.largest_height = std::max(a.largest_height, h);
  return a;
}

SubordinateOutcome import_subordinate(const DatabaseSubordinate& sub,
                                      const std::optional<std::string>& as_name, bool metric,
                                      const std::string& record_name_suffix) {
  check_subordinate_importable(sub);
  const std::optional<DatabaseStation> reference_station =
      read_database_station(sub.reference_record);
  return import_subordinate_of(sub, *reference_station, as_name, metric, record_name_suffix);
}

SubordinateOutcome import_subordinate_of(const DatabaseSubordinate& sub,
                                         const DatabaseStation& reference_station,
                                         const std::optional<std::string>& as_name, bool metric,
                                         const std::string& record_name_suffix) {
  // Placed here so that a caller bringing its own reference station is held to it too.
  refuse_far_apart_time_differences(sub);
  if (!station_kind_of_units(reference_station.level_units))
    throw ImportError(subordinate_label(sub) + ": the units \"" + reference_station.level_units +
                      "\" of its reference station are none of feet, meters, knots and knots^2");
  SubordinateOutcome outcome;
  outcome.reference_record = sub.reference_record;
  outcome.reference_name_utf8 = reference_station.name_utf8;
  // Units without a kind have already thrown above, so the dereference below has a value.
  const auto kind = station_kind_of_units(reference_station.level_units);
  outcome.station_kind = *kind;

  std::vector<std::string>& notes = outcome.import.notes;
  const double reference_zone =
      import_zone_hours(reference_station.time_zone, reference_station.zone_offset_hours, notes);
  const double subordinate_zone =
      import_zone_hours(sub.time_zone, reference_station.zone_offset_hours, notes);

  // The reference's constants as its layout-H file reads them back.
  const std::string reference_record = station_record_template();
  const StationConstants reference = parse_station_file(
      station_file_contents(
          imported_constants(reference_station, reference_zone, reference_record, metric),
          StationLayout::harmonic),
      0);

  outcome.plan = plan_subordinate(sub, reference, mean_extremes(reference), subordinate_zone,
                                  reference_zone, metric);
  StationConstants derived = derive_subordinate_station(reference, outcome.plan.differences);

  // Filled in just as far as the name, position and record suffix that go into the record; the
  // constants come from `derived`.
  DatabaseStation named;
  named.name_utf8 = sub.name_utf8;
  named.list_name = sub.list_name;
  named.latitude_deg = sub.latitude_deg;
  named.longitude_deg = sub.longitude_deg;
  named.record_name_suffix = record_name_suffix;
  // The name is chosen and the station stored under the directory's lock (as for a
  // reference station).
  const StoreLock lock = lock_station_directory(".", location::import_write_file);
  // The lock lives until the function returns, so the chosen name stays reserved through the
  // store.
  const ImportTarget target =
      choose_import_target(lock, record_name_and_position(named), *kind, sub.name_utf8, as_name);
  // The record and units must be set before the station is turned into file text, for the
  // comparison as well as for the store.
  derived.station_record = target.record;
  derived.units_text = metric ? "METRIC" : units_word_of(reference_station.level_units);

  // The comparison uses the station as its file reads back.
  outcome.agreement = compare_with_reference(
      parse_station_file(station_file_contents(derived, StationLayout::derived), 0), reference,
      outcome.plan);

  outcome.import.file_name = target.file_name;
  outcome.import.record = target.record;
  outcome.import.local_zone_hours = subordinate_zone;
  // Comes after the comparison, so a failure while reading the derived text back leaves no new
  // file or list entry.
  outcome.import.record_added = store_imported_station(
      lock, target, derived, StationLayout::derived,
      subordinate_station_facts(sub, reference_station, subordinate_zone, metric));
  for (const std::string& note : outcome.plan.notes) notes.push_back(note);
  return outcome;
}
