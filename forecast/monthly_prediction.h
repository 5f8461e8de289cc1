// A station's predictions over any span, made by calendar months of its local standard
// time: each month is predicted as the dialogue predicts a case of that month (elements at
// its first 00:00 and its middle, factors, terms), and every value, rate and extreme of an
// instant comes from the month that holds it. So a long run is as right in its last month
// as in its first, and the same event has the same time whatever span asked for it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "prediction/interval_prediction.h"
#include "prediction/station_data.h"

// One calendar month of local standard time, predicted as a case of that month.
struct MonthCase {
  int year = 0, month = 0;
  double start_day_number = 0;         // Julian date of 00:00 of its first day
  double end_day_number = 0;           // of 00:00 of the day after its last
  std::int64_t start_utc_seconds = 0;  // its first 00:00 of local standard time, as UTC
  double interval_hours = 0;           // its length
  IntervalPrediction prediction;
};

// What an instant's month needs: the station and the standard offset of its epochs.
struct MonthlyPrediction {
  StationData station;
  int standard_offset_seconds = 0;  // east of Greenwich
  std::map<int, MonthCase> months;  // predicted so far, by year x 12 + month - 1
};

MonthlyPrediction monthly_prediction(const StationData& station, double standard_offset_hours);

// The month of local standard time that holds `utc_seconds`.
const MonthCase& month_case_at(MonthlyPrediction& prediction, double utc_seconds);
const MonthCase& month_case(MonthlyPrediction& prediction, int year, int month);

// Hours from its month's start, as the dialogue counts a given time: whole days x 24 plus
// hour plus minutes / 60, on the month's clock of local standard time.
double hours_in_month(const MonthCase& month, std::int64_t utc_seconds);

// Value, rate and acceleration at an instant (whole seconds), and at any instant.
PredictionSample prediction_at_instant(MonthlyPrediction& prediction, std::int64_t utc_seconds);
PredictionSample prediction_at_time(MonthlyPrediction& prediction, double utc_seconds);

// The kinds of events. At a current station a maximum above 0 is a flood and a minimum
// below 0 an ebb; a minimum above 0 (a weakening within a flood) is a "minimum flood", a
// maximum below 0 a "minimum ebb"; slack is where the current passes through 0.
enum class EventKind { high, low, flood, ebb, min_flood, min_ebb, slack };
struct StationEvent {
  double utc_seconds = 0;
  EventKind kind = EventKind::high;
  double value = 0;  // station units
};
bool is_maximum(EventKind kind);  // high, flood, min_ebb

// Every extreme of a month's curve, hours from its start in [0, interval_hours): the
// dialogue's search from hour 0 (each extreme it finds comes out identical), then, inside
// its coarse steps, the rate sampled every 0.1 hour and every further pair of sign changes
// refined by the same rules; searched from 3 hours before the month to 3 hours after it.
struct MonthExtreme {
  double hours_from_start = 0;
  PredictionSample sample;
  bool maximum = false;
};
inline constexpr double month_overlap_hours = 3;
inline constexpr double fine_sampling_hours = 0.1;
std::vector<MonthExtreme> month_extremes(const MonthCase& month, double from_hours,
                                         double to_hours);
// Hours in [from_hours, to_hours) where the value passes through 0, found by sampling every
// 0.1 hour and closing in on each crossing by bisection to within a second.
std::vector<double> month_zero_crossings(const MonthCase& month, double from_hours,
                                         double to_hours);

// The events of [from_utc, to_utc), in time order: highs and lows at a tide station;
// floods, ebbs, their weakenings and the slacks at a current station.
std::vector<StationEvent> station_events(MonthlyPrediction& prediction, std::int64_t from_utc,
                                         std::int64_t to_utc);
