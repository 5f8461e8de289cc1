/*
 * Derives a subordinate station by changing a copy of the reference station's constants in a fixed
 * order. Phases are shifted by the mean time difference, levels and amplitudes are set according
 * to the station kind, and then M2 and M4 are adjusted for high and low water being displaced
 * unequally. A tide station given by range ratio has its mean level corrected last, from the
 * finished constituents. One set of speeds, taken at a fixed epoch, serves both time steps.
 */
#include "prediction/subordinate_derivation.h"

#include <cmath>

#include "common/failure.h"
#include "common/locations.h"
#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "harmonic/time_scale.h"
#include "prediction/mean_level_correction.h"
#include "prediction/station_constants_check.h"
#include "prediction/station_kind.h"

namespace {

using constituent::M2, constituent::M4;

}  // namespace

ElementRates element_rates_at_speed_epoch() {
  const double d = speed_epoch_day - element_epoch_day;  // 36524 days
  // The element rates come per day; dividing makes them per hour, to match time differences in
  // hours.
  auto rate = [d](int row) { return element_rate_degrees_per_day(row, d) / hours_per_day; };
  return ElementRates{rate(element_index::s), rate(element_index::h), rate(element_index::p),
                      rate(element_index::p1)};
}

std::array<double, constituent_count> constituent_speeds_at_speed_epoch() {
  ElementRates rates = element_rates_at_speed_epoch();
  return constituent_speeds_degrees(rates.s, rates.h, rates.p, rates.p1);
}

// Splits the two differences into a part common to both waters, which moves every constituent, and
// half their difference, which reshapes M2 and M4. With +1.0 and +0.5 hours the mean is 0.75 and
// the half 0.25; at M2's 28.984 degrees an hour that is about 0.126 radians, giving a gain near
// 0.065 and a divisor near 1.008. Equal differences give gain 0 and divisor 1.
TimeDifferenceTerms time_difference_terms(double high_time_difference_hours,
                                          double low_time_difference_hours,
                                          const std::array<double, constituent_count>& speed) {
  TimeDifferenceTerms t;
  t.mean_time_difference = (high_time_difference_hours + low_time_difference_hours) * 0.5;
  t.half_time_difference = (high_time_difference_hours - low_time_difference_hours) * 0.5;
  t.m2_phase_shift = speed[M2] * deg_to_rad * t.half_time_difference;
  t.m4_phase_shift = speed[M4] * deg_to_rad * t.half_time_difference;
  double cos_m4 = std::cos(t.m4_phase_shift);
  // Both the gain and the divisor below divide by this cosine.
  if (cos_m4 == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the high and low time differences are a quarter M4 period apart");
  }
  t.m4_gain = 0.5 * std::sin(t.m2_phase_shift) / cos_m4;
  t.m2_divisor = std::cos(t.m2_phase_shift) +
                 0.5 * std::sin(t.m2_phase_shift) * std::sin(t.m4_phase_shift) / cos_m4;
  return t;
}

void shift_phases(StationConstants& station, const std::array<double, constituent_count>& speed,
                  double mean_time_difference_hours) {
  for (int k = 0; k < constituent_count; ++k) {
    station.minus_epoch[k] = station.minus_epoch[k] - speed[k] * mean_time_difference_hours;
    // Takes one turn off a result above 0, which leaves the phase itself unchanged: -10 with a
    // speed of 30 and a mean of -1 hour gives 20, stored as -340.
    if (station.minus_epoch[k] > 0) station.minus_epoch[k] -= 360;
  }
}

void apply_height_differences(StationConstants& station, double high_height_difference,
                              double low_height_difference) {
  station.z0 = station.z0 + (high_height_difference + low_height_difference) * 0.5;
  station.amplitude[M2] =
      station.amplitude[M2] + (high_height_difference - low_height_difference) * 0.5;
}

// Z0 is not scaled here; the caller sets it separately.
void scale_amplitudes(StationConstants& station, double ratio) {
  for (double& amplitude : station.amplitude) amplitude = amplitude * ratio;
}

double range_ratio(double subordinate_range, double reference_range) {
  if (reference_range == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the range at the reference station is 0");
  }
  return subordinate_range / reference_range;
}

double current_amplitude_ratio(double subordinate_flood_speed, double subordinate_ebb_speed,
                               double reference_flood_speed, double reference_ebb_speed,
                               StationKind kind) {
  double reference_sum = reference_flood_speed + reference_ebb_speed;
  if (reference_sum == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the flood and ebb speeds at the reference station add up to 0");
  }
  // Speeds of 1.5 and 0.5 against 2 and 2 give 0.5, which becomes 0.25 for a hydraulic current.
  double ratio = (subordinate_flood_speed + subordinate_ebb_speed) / reference_sum;
  // A hydraulic current goes with the square root of the head, so the harmonic sum (of
  // which velmar takes the signed square root) scales with the square of the speed ratio.
  if (is_hydraulic(kind)) ratio = ratio * ratio;
  return ratio;
}

void apply_m2_and_m4(StationConstants& station, const TimeDifferenceTerms& terms) {
  if (terms.m2_divisor == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the time differences leave no M2 amplitude");
  }
  // Done before A1 is read below, because the M4 adjustment is in proportion to the new M2
  // amplitude.
  station.amplitude[M2] = station.amplitude[M2] / terms.m2_divisor;

  double E1 = station.minus_epoch[M2], A1 = station.amplitude[M2];
  double E5 = station.minus_epoch[M4], A5 = station.amplitude[M4];
  // M4 is treated as a vector, to which one of length A1 times the gain at angle 2 * E1 - 90 is
  // added. A gain of 0 leaves its amplitude as it was, while a reference without M4 can acquire
  // one here.
  double e = (2 * E1 - 90) * deg_to_rad;
  double y = A5 * std::sin(E5 * deg_to_rad) + A1 * terms.m4_gain * std::sin(e);
  double x = A5 * std::cos(E5 * deg_to_rad) + A1 * terms.m4_gain * std::cos(e);
  station.amplitude[M4] = std::sqrt(x * x + y * y);
  station.minus_epoch[M4] = reduce_degrees(quadrant_atan(y, x) / deg_to_rad) - 360;
}

StationConstants derive_subordinate_station(const StationConstants& reference,
                                            const StationDifferences& differences) {
  // Working on a copy leaves the reference untouched and carries over every field that no step
  // below changes.
  StationConstants station = reference;
  const StationKind kind = station_kind_of(station.station_kind);
  const std::array<double, constituent_count> speed = constituent_speeds_at_speed_epoch();
  TimeDifferenceTerms terms = time_difference_terms(differences.high_time_difference_hours,
                                                    differences.low_time_difference_hours, speed);
  // Must come before the M4 adjustment, which combines the already shifted M2 and M4 phases.
  shift_phases(station, speed, terms.mean_time_difference);

  if (kind == StationKind::tide) {
    if (!differences.heights_as_ratio) {
      apply_height_differences(station, differences.high_height_difference,
                               differences.low_height_difference);
    } else {
      // Z0 holds the typed mean tide level for now; the correction further down turns it into the
      // final value.
      station.z0 = differences.subordinate_mean_tide_level;
      scale_amplitudes(station,
                       range_ratio(differences.subordinate_range, differences.reference_range));
    }
  } else if (is_current(kind)) {
    station.flood_azimuth = differences.subordinate_flood_azimuth;
    station.ebb_azimuth = differences.subordinate_ebb_azimuth;
    // Half the excess of flood over ebb is the permanent current: flood 2 and ebb 1 give 0.5.
    station.z0 = (differences.subordinate_flood_speed - differences.subordinate_ebb_speed) * 0.5;
    scale_amplitudes(station, current_amplitude_ratio(differences.subordinate_flood_speed,
                                                      differences.subordinate_ebb_speed,
                                                      differences.reference_flood_speed,
                                                      differences.reference_ebb_speed, kind));
  }

  // Follows the amplitude changes above, so that the divisor acts on the subordinate M2, height
  // differences included.
  apply_m2_and_m4(station, terms);
  // The correction reads M2 and M4 among others, so it has to wait until both have their final
  // values.
  if (kind == StationKind::tide && differences.heights_as_ratio) {
    station.z0 = station.z0 - mean_level_correction(station);
  }
  // Placed last so that an overflow in any step above is reported before the station is handed
  // back.
  require_writable_constants(station, location::differences_arithmetic);
  return station;
}
