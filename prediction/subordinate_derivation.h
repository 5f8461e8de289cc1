// The derivation of a subordinate station: a station published only as time and height (or
// current speed) differences from a reference station turned into harmonic constants, from
// the reference station's constants as its data file reads back.
#pragma once

#include <array>

#include "harmonic/constituent_table.h"
#include "prediction/station_kind.h"
#include "stationfiles/station_file.h"

// Julian Day 2451544 (noon of 31 December 1999): the constituent speeds of a derived
// station are the element rates at this day, fixed and independent of the system date.
inline constexpr double speed_epoch_day = 2451544;

// The hourly rates (degrees per hour) of s, h, p and p1 at `speed_epoch_day`: the
// derivative of each element's cubic, divided by 24.
struct ElementRates {
  double s = 0, h = 0, p = 0, p1 = 0;
};
ElementRates element_rates_at_speed_epoch();
// The 37 constituent speeds in degrees per hour at `speed_epoch_day` (T' = 15).
std::array<double, constituent_count> constituent_speeds_at_speed_epoch();

// What the high and low time differences (hours) give.
struct TimeDifferenceTerms {
  double mean_time_difference = 0;  // (high + low)/2, hours
  double half_time_difference = 0;  // (high - low)/2, hours
  double m2_phase_shift = 0;        // radians
  double m4_phase_shift = 0;        // radians
  double m4_gain = 0;
  double m2_divisor = 0;
};
// Failure 11 when cos(m4_phase_shift) is 0.
TimeDifferenceTerms time_difference_terms(double high_time_difference_hours,
                                          double low_time_difference_hours,
                                          const std::array<double, constituent_count>& speed);

// Every minus-epoch moves by -speed * mean time difference; one that became positive has
// 360 subtracted once.
void shift_phases(StationConstants& station, const std::array<double, constituent_count>& speed,
                  double mean_time_difference_hours);
// Height differences (no ratio): Z0 by the mean of the two, M2 by half their difference.
void apply_height_differences(StationConstants& station, double high_height_difference,
                              double low_height_difference);
// Every amplitude times `ratio`.
void scale_amplitudes(StationConstants& station, double ratio);
// The range ratio subordinate/reference; failure 11 for a zero reference range.
double range_ratio(double subordinate_range, double reference_range);
// (sub flood + sub ebb)/(ref flood + ref ebb), squared for a hydraulic current station;
// failure 11 when the reference speeds add up to 0.
double current_amplitude_ratio(double subordinate_flood_speed, double subordinate_ebb_speed,
                               double reference_flood_speed, double reference_ebb_speed,
                               StationKind kind);
// M2 divided by the divisor (failure 11 when it is 0), then M4 gains the term that
// represents the unequal high and low time differences.
void apply_m2_and_m4(StationConstants& station, const TimeDifferenceTerms& terms);

// A subordinate station as published: its time and height (or current) differences from
// its reference station. Times in hours, heights and speeds in the reference's units.
struct StationDifferences {
  double high_time_difference_hours = 0;  // high water (tide) or maximum flood (current)
  double low_time_difference_hours = 0;   // low water (tide) or maximum ebb (current)
  // Tide stations: height differences, or (heights_as_ratio) the ranges and the mean tide
  // level from which the heights follow by the range ratio.
  bool heights_as_ratio = false;
  double high_height_difference = 0;
  double low_height_difference = 0;
  double subordinate_range = 0;
  double subordinate_mean_tide_level = 0;
  double reference_range = 0;
  // Current stations (kind 1 or 2): average maximum speeds and the directions of the
  // subordinate station (degrees true).
  double subordinate_flood_speed = 0;
  double subordinate_flood_azimuth = 0;
  double subordinate_ebb_speed = 0;
  double subordinate_ebb_azimuth = 0;
  double reference_flood_speed = 0;
  double reference_ebb_speed = 0;
};

// The subordinate station's numbers (azimuths, Z0, kind, the 37 constituents) from the
// reference station's as its data file reads back and the differences; the station record
// and units word are left for the caller. Failure 11 for a zero divisor (see the steps
// above); failure 6 when a value is beyond the range of a number.
StationConstants derive_subordinate_station(const StationConstants& reference,
                                            const StationDifferences& differences);
