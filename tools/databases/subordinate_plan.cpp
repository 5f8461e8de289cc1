/*
 * Turns a database's subordinate record into the time shifts and the height or speed figures that
 * describe it relative to its reference station. The reference is predicted over the fixed year by
 * predicted_extremes, mean_extremes averages the result, and plan_subordinate combines those means
 * with the record's offsets and ratios. The limit on unequal time differences is tested in
 * far_apart_time_differences alone; the import check and the plan both reach it through
 * refuse_far_apart_time_differences, so a listing's mark and a refusal agree.
 */
#include "tools/databases/subordinate_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "harmonic/time_scale.h"
#include "prediction/extreme_search.h"
#include "prediction/interval_prediction.h"
#include "tools/databases/station_conversion.h"

namespace {

// "+1:05" for 105, "-0:30" for -30.
std::string offset_text(int hours_and_minutes) {
  return signed_hours_text(database_offset_hours(hours_and_minutes));
}

}  // namespace

// High and low (flood and ebb) time differences this far apart or more are refused: the M4
// term that represents unequal differences then outgrows M2.
constexpr double largest_time_difference_gap_hours = 2.5;

std::string subordinate_label(const DatabaseSubordinate& sub) {
  return sub.name_utf8 + " (" +
         (sub.provenance.id.empty() ? "#" + std::to_string(sub.record_number) : sub.provenance.id) +
         ")";
}

std::optional<std::string> far_apart_time_differences(const DatabaseSubordinate& sub) {
  // The offsets are turned into hours before they are subtracted, because the stored numbers are
  // not decimal. For 200 and -30 the gap is 2 - (-0.5) = 2.5 hours, which is refused, since the
  // limit itself counts as too far apart.
  const double gap =
      std::fabs(database_offset_hours(sub.high_time_add) - database_offset_hours(sub.low_time_add));
  if (gap < largest_time_difference_gap_hours) return std::nullopt;
  return "its time differences " + offset_text(sub.high_time_add) + " and " +
         offset_text(sub.low_time_add) +
         " are 2.5 hours or more apart, more than the M4 term can represent";
}

void refuse_far_apart_time_differences(const DatabaseSubordinate& sub) {
  if (const auto reason = far_apart_time_differences(sub))
    throw ImportError(subordinate_label(sub) + ": " + *reason);
}

std::vector<PredictedExtreme> predicted_extremes(const StationConstants& station,
                                                 double start_day_number, double days) {
  const StationData loaded = station_data_of(station);
  // The last argument is the middle of the span, the instant the node factors are taken for: for
  // the mean year 2451544.5 + 183 = 2451727.5. The extremes are still searched over the full
  // `days`, counted from the start day.
  const IntervalPrediction interval =
      predict_interval(loaded, start_day_number, start_day_number + days / 2);
  std::vector<PredictedExtreme> extremes;
  for (const TideExtreme& e : find_extremes(interval.terms, days * hours_per_day)) {
    // A current's extreme of exactly 0 is dropped too, whichever way it turns. A tide's values
    // pass unfiltered, so low waters below zero stay in the means.
    const double value = e.sample.tide_value;
    // A current's floods are its maxima above 0 and its ebbs its minima below 0; the weak
    // turns within a flood or an ebb are neither.
    if (is_current(kind_of(loaded)) && (e.maximum ? value <= 0 : value >= 0)) continue;
    extremes.push_back({e.hours_from_start, value, e.maximum});
  }
  return extremes;
}

ExtremeMeans mean_extremes(const StationConstants& station) {
  double high_sum = 0, low_sum = 0;
  int highs = 0, lows = 0;
  for (const PredictedExtreme& e :
       predicted_extremes(station, mean_year_start_day, mean_year_days)) {
    if (e.high) {
      high_sum += e.value;
      ++highs;
    } else {
      low_sum += e.value;
      ++lows;
    }
  }
  // Both counts must be above zero before the divisions below. A current whose minima all stay
  // above 0 has no ebbs left after the filter and stops here.
  if (highs == 0 || lows == 0)
    throw ImportError("its reference station predicts no highs and lows (floods and ebbs) in 2000");
  ExtremeMeans means{high_sum / highs, low_sum / lows};
  // Ebbs are negative values, so a mean of -1.8 becomes the speed 1.8, which plan_subordinate
  // scales and stores as it is. A tide's mean low water keeps its sign.
  if (station.station_kind > 0) means.low = -means.low;  // the ebb as a speed
  return means;
}

void check_subordinate_importable(const DatabaseSubordinate& sub) {
  refuse_far_apart_time_differences(sub);
  // The lookup goes to the open database, so that must be the one `sub` was read from; record
  // numbers of another would name a different station.
  const std::optional<DatabaseStation> reference = read_database_station(sub.reference_record);
  if (!reference)
    throw ImportError(subordinate_label(sub) + ": its reference station (#" +
                      std::to_string(sub.reference_record) + ") is not in the database");
  if (!station_kind_of_units(reference->level_units))
    throw ImportError(subordinate_label(sub) + ": the units \"" + reference->level_units +
                      "\" of its reference station are none of feet, meters, knots and knots^2");
}

SubordinatePlan plan_subordinate(const DatabaseSubordinate& sub, const StationConstants& reference,
                                 const ExtremeMeans& reference_means, double subordinate_zone_hours,
                                 double reference_zone_hours, bool metric) {
  SubordinatePlan plan;
  // The limit is tested again so that the plan holds to it even when check_subordinate_importable
  // was not called first.
  refuse_far_apart_time_differences(sub);
  const double high_hours = database_offset_hours(sub.high_time_add);
  const double low_hours = database_offset_hours(sub.low_time_add);
  // The database's differences are between instants; the files hold each station's own
  // standard time, so the clock difference adds the difference of the two zones.
  const double zone_shift = subordinate_zone_hours - reference_zone_hours;
  // A difference of +1:00 from a reference at zone -5 to a subordinate at zone -4 becomes 1 + 1 =
  // 2 hours on the clock.
  plan.high_shift_hours = high_hours + zone_shift;
  plan.low_shift_hours = low_hours + zone_shift;
  StationDifferences& d = plan.differences;
  d.high_time_difference_hours = plan.high_shift_hours;
  d.low_time_difference_hours = plan.low_shift_hours;
  // A stored 0 stands for no ratio. Kept as 0 it would wipe out the mean it multiplies and send a
  // tide station down the ratio path.
  plan.high_multiply = sub.high_level_multiply == 0 ? 1 : sub.high_level_multiply;
  plan.low_multiply = sub.low_level_multiply == 0 ? 1 : sub.low_level_multiply;

  if (station_kind_of(reference.station_kind) == StationKind::tide) {
    // One ratio other than 1 is enough to choose the ratio path for both extremes. The height
    // differences are filled in just when both ratios are 1.
    plan.ratio_heights = plan.high_multiply != 1 || plan.low_multiply != 1;
    if (plan.ratio_heights) {
      // Ranges and mean tide level such that the subordinate's mean high and low water are
      // the reference's times the high and the low ratio.
      const double high = plan.high_multiply * reference_means.high;
      const double low = plan.low_multiply * reference_means.low;
      d.heights_as_ratio = true;
      // With reference means 5 and 1 and ratios 0.8 and 0.9, high is 4 and low 0.9: the range is
      // 3.1, the mean tide level 2.45 and the reference range 4.
      d.subordinate_range = high - low;
      d.subordinate_mean_tide_level = (high + low) / 2;
      d.reference_range = reference_means.high - reference_means.low;
    } else {
      // The differences come in the subordinate's own level units, so the factor is chosen by
      // those and not by the reference's.
      const double factor = metric ? metric_factor(sub.level_units) : 1.0;
      plan.high_add = sub.high_level_add * factor;
      plan.low_add = sub.low_level_add * factor;
      d.high_height_difference = plan.high_add;
      d.low_height_difference = plan.low_add;
    }
  } else {
    auto azimuth = [](int direction_deg, double reference_azimuth) {
      // A direction outside 0 to 360 counts as not given, and the reference's azimuth takes its
      // place.
      return direction_deg >= 0 && direction_deg <= 360 ? double(direction_deg) : reference_azimuth;
    };
    d.subordinate_flood_speed = plan.high_multiply * reference_means.high;
    d.subordinate_ebb_speed = plan.low_multiply * reference_means.low;
    d.subordinate_flood_azimuth = azimuth(sub.flood_direction_deg, reference.flood_azimuth);
    d.subordinate_ebb_azimuth = azimuth(sub.ebb_direction_deg, reference.ebb_azimuth);
    d.reference_flood_speed = reference_means.high;
    d.reference_ebb_speed = reference_means.low;
    // Slack offsets change none of the plan's numbers. They survive as a note for the user, ending
    // for instance in "flood begins +0:20, ebb begins -0:15".
    if (sub.flood_begins_given || sub.ebb_begins_given) {
      std::string note = "slack offsets left out (a station file cannot hold them):";
      if (sub.flood_begins_given) note += " flood begins " + offset_text(sub.flood_begins);
      if (sub.flood_begins_given && sub.ebb_begins_given) note += ",";
      if (sub.ebb_begins_given) note += " ebb begins " + offset_text(sub.ebb_begins);
      plan.notes.push_back(note);
    }
  }
  return plan;
}
