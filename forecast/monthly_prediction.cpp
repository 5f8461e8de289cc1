/*
 * Predicts a station's curve one calendar month at a time, with months counted in the station's
 * local standard time. A month's terms are computed at its first use and kept in the
 * MonthlyPrediction that is passed in, so a lookup may add to it. An instant is answered by
 * finding its month and turning the instant into hours from that month's start. Events come from
 * searching a month's curve a little past both of its ends; station_events then joins neighbouring
 * months, whose curves need not agree exactly where they meet.
 */
#include "forecast/monthly_prediction.h"

#include <algorithm>
#include <cmath>

#include "forecast/output_clock.h"
#include "harmonic/sign.h"
#include "harmonic/time_scale.h"
#include "prediction/extreme_search.h"

namespace {

constexpr double julian_date_of_1970 = 2440587.5;  // 1970-01-01 00:00
constexpr std::int64_t seconds_per_day = 86400;
// Two events of one kind closer than this are one event found twice (at a month's seam).
constexpr double same_event_hours = 0.1;
// Bisection of a zero crossing ends within this many hours (about a third of a second).
constexpr double crossing_resolution_hours = 1e-4;

// Consecutive months get consecutive keys across a year's end: December 1983 is 23807 and January
// 1984 is 23808. The month must be 1 to 12, since a month 13 would share the key of the next
// January.
int month_key(int year, int month) { return year * 12 + month - 1; }

// A current's value is signed, flood above 0 and ebb below, so a maximum at -0.3 is the weakest
// point of an ebb. A value of exactly 0 counts as min_ebb at a maximum and as min_flood at a
// minimum.
EventKind kind_of_extreme(const MonthExtreme& e, bool current) {
  if (!current) return e.maximum ? EventKind::high : EventKind::low;
  const double value = e.sample.tide_value;
  if (e.maximum) return value > 0 ? EventKind::flood : EventKind::min_ebb;
  return value < 0 ? EventKind::ebb : EventKind::min_flood;
}

// The events of one month between 3 hours before it and 3 hours after it.
std::vector<StationEvent> events_around(const MonthCase& month, bool current) {
  const double from = -month_overlap_hours;
  const double to = month.interval_hours + month_overlap_hours;
  auto utc = [&month](double hours) {
    return static_cast<double>(month.start_utc_seconds) + hours * 3600;
  };
  std::vector<StationEvent> events;
  for (const MonthExtreme& e : month_extremes(month, from, to))
    events.push_back({utc(e.hours_from_start), kind_of_extreme(e, current), e.sample.tide_value});
  if (current)
    for (double hours : month_zero_crossings(month, from, to))
      events.push_back({utc(hours), EventKind::slack, 0});
  // The slacks were appended after all the extremes, and station_events needs time order so that
  // its merged list stays sorted for the binary search.
  std::sort(events.begin(), events.end(), [](const StationEvent& a, const StationEvent& b) {
    return a.utc_seconds < b.utc_seconds;
  });
  return events;
}

// Whether `sorted` (in time order) holds an event of e's kind within same_event_hours of it.
bool has_same_event(const std::vector<StationEvent>& sorted, const StationEvent& e) {
  const double window = same_event_hours * 3600;
  auto at = std::lower_bound(
      sorted.begin(), sorted.end(), e.utc_seconds - window,
      [](const StationEvent& other, double seconds) { return other.utc_seconds < seconds; });
  for (; at != sorted.end() && at->utc_seconds < e.utc_seconds + window; ++at)
    if (at->kind == e.kind) return true;
  return false;
}

}  // namespace

// Tells maxima by the signed value, not by strength: min_ebb is a peak of the curve below 0, while
// ebb is a trough. A slack is not a maximum.
bool is_maximum(EventKind kind) {
  return kind == EventKind::high || kind == EventKind::flood || kind == EventKind::min_ebb;
}

MonthlyPrediction monthly_prediction(const StationData& station, double standard_offset_hours) {
  MonthlyPrediction prediction;
  prediction.station = station;
  // Rounded, not cut off, so that an offset in hours that has no exact binary form does not lose a
  // second.
  prediction.standard_offset_seconds = static_cast<int>(std::lround(standard_offset_hours * 3600));
  return prediction;
}

const MonthCase& month_case(MonthlyPrediction& prediction, int year, int month) {
  const int key = month_key(year, month);
  const auto found = prediction.months.find(key);
  if (found != prediction.months.end()) return found->second;
  MonthCase c;
  c.year = year;
  c.month = month;
  const std::int64_t first = *days_since_1970(year, month, 1);
  const std::int64_t next =
      month == 12 ? *days_since_1970(year + 1, 1, 1) : *days_since_1970(year, month + 1, 1);
  // The day numbers stay in local standard time; the offset enters just in start_utc_seconds. At 8
  // hours west the offset is -28800, so a month starts at 08:00 UTC.
  c.start_day_number = julian_date_of_1970 + static_cast<double>(first);
  c.end_day_number = julian_date_of_1970 + static_cast<double>(next);
  c.start_utc_seconds = first * seconds_per_day - prediction.standard_offset_seconds;
  c.interval_hours = static_cast<double>(next - first) * hours_per_day;
  c.prediction = predict_interval(prediction.station, c.start_day_number,
                                  middle_day_number_of(c.start_day_number, c.end_day_number));
  return prediction.months.emplace(key, std::move(c)).first->second;
}

const MonthCase& month_case_at(MonthlyPrediction& prediction, double utc_seconds) {
  // Floor, not a cast alone: half a second before 1970 must read as second -1, which can lie in
  // the earlier month, and not as 0.
  const auto whole = static_cast<std::int64_t>(std::floor(utc_seconds));
  const ClockReading lst =
      read_clock(standard_time_clock(prediction.standard_offset_seconds / 3600.0), whole);
  return month_case(prediction, lst.year, lst.month);
}

double hours_in_month(const MonthCase& month, std::int64_t utc_seconds) {
  const std::int64_t since = utc_seconds - month.start_utc_seconds;
  std::int64_t days = since / seconds_per_day;
  std::int64_t rest = since % seconds_per_day;
  // Division truncates towards 0, so a time before the month's start needs a day borrowed. For
  // -1800 seconds, days 0 and rest -1800 become -1 and 84600, which gives -24 + 23.5 = -0.5 hours.
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  const double hour = static_cast<double>(rest / 3600);
  const double minutes =
      static_cast<double>(rest % 3600 / 60) + static_cast<double>(rest % 60) / 60.0;
  return static_cast<double>(days) * hours_per_day + (hour + minutes / 60.0);
}

PredictionSample prediction_at_instant(MonthlyPrediction& prediction, std::int64_t utc_seconds) {
  const MonthCase& month = month_case_at(prediction, static_cast<double>(utc_seconds));
  return prediction_at(month.prediction.terms, hours_in_month(month, utc_seconds));
}

PredictionSample prediction_at_time(MonthlyPrediction& prediction, double utc_seconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(utc_seconds));
  const MonthCase& month = month_case_at(prediction, utc_seconds);
  return prediction_at(
      month.prediction.terms,
      hours_in_month(month, whole) + (utc_seconds - static_cast<double>(whole)) / 3600);
}

std::vector<MonthExtreme> month_extremes(const MonthCase& month, double from_hours,
                                         double to_hours) {
  const PredictionTerms& terms = month.prediction.terms;
  const auto evaluate = [&terms](double hours) { return prediction_at(terms, hours); };
  std::vector<MonthExtreme> found;
  // Both passes may refine a turn to just outside the range asked for; the half-open test drops
  // it. Negative acceleration marks a maximum.
  auto keep = [&](const ExtremeSearch& s) {
    if (s.hours_from_start >= from_hours && s.hours_from_start < to_hours)
      found.push_back({s.hours_from_start, s.sample, s.sample.tide_acceleration < 0});
  };
  // The dialogue's search, from hour 0 of the month.
  ExtremeSearch search = start_extreme_search(evaluate);
  while (search.hours_from_start < to_hours &&
         find_next_extreme(search, extreme_search_step_hours, to_hours, evaluate))
    keep(search);
  // The rate every 0.1 hour: a sign change with no extreme found in its step is a turn the
  // coarse steps passed over (two turns inside one step), refined by the same rules from
  // the start of its step.
  std::vector<MonthExtreme> chain = found;
  // Refinement can settle slightly outside the step where the rate changed sign, so the step is
  // widened before a turn is called missed. The chain is a copy of the first pass's finds, so a
  // turn added below cannot hide one in the next step.
  const double margin = 2 * refinement_limit_hours;
  auto in_chain = [&chain, margin](double lo, double hi) {
    return std::any_of(chain.begin(), chain.end(), [&](const MonthExtreme& e) {
      return e.hours_from_start >= lo - margin && e.hours_from_start <= hi + margin;
    });
  };
  PredictionSample before = evaluate(from_hours);
  for (long k = 0;; ++k) {
    const double lo = from_hours + static_cast<double>(k) * fine_sampling_hours;
    if (lo >= to_hours) break;
    const double hi = lo + fine_sampling_hours;
    const PredictionSample after = evaluate(hi);
    // This pass also supplies the turns before hour 0, which the first search, starting at hour 0,
    // does not reach.
    if (sign_of(after.tide_rate) != sign_of(before.tide_rate) && !in_chain(lo, hi)) {
      ExtremeSearch fine;
      // The search is set up as if it had just arrived at the step's start, and hi keeps it from
      // running on into later steps.
      fine.hours_from_start = lo;
      fine.sample = before;
      fine.previous_rate = before.tide_rate;
      if (find_next_extreme(fine, fine_sampling_hours, hi, evaluate)) keep(fine);
    }
    before = after;
  }
  std::sort(found.begin(), found.end(), [](const MonthExtreme& a, const MonthExtreme& b) {
    return a.hours_from_start < b.hours_from_start;
  });
  return found;
}

std::vector<double> month_zero_crossings(const MonthCase& month, double from_hours,
                                         double to_hours) {
  const PredictionTerms& terms = month.prediction.terms;
  std::vector<double> crossings;
  double lo_value = prediction_at(terms, from_hours).tide_value;
  for (long k = 0;; ++k) {
    double lo = from_hours + static_cast<double>(k) * fine_sampling_hours;
    if (lo >= to_hours) break;
    double hi = lo + fine_sampling_hours;
    const double hi_value = prediction_at(terms, hi).tide_value;
    // A value of 0 counts as not negative, so a curve that comes down to 0 and rises again gives
    // no crossing.
    if ((lo_value < 0) != (hi_value < 0)) {
      const bool rising = lo_value < 0;
      // Each halving keeps the end whose side matches the start in lo. Ten halvings bring a 0.1
      // hour step below the limit.
      while (hi - lo > crossing_resolution_hours) {
        const double middle = (lo + hi) / 2;
        if ((prediction_at(terms, middle).tide_value < 0) == rising) {
          lo = middle;
        } else {
          hi = middle;
        }
      }
      const double at = (lo + hi) / 2;
      // The last step can reach past to_hours, so a crossing found there may have to be dropped.
      if (at >= from_hours && at < to_hours) crossings.push_back(at);
    }
    lo_value = hi_value;
  }
  return crossings;
}

std::vector<StationEvent> station_events(MonthlyPrediction& prediction, std::int64_t from_utc,
                                         std::int64_t to_utc) {
  const bool current = is_current(kind_of(prediction.station));
  std::vector<StationEvent> merged;
  std::vector<StationEvent> early;  // each month's view of the 3 hours before it
  const MonthCase* month = &month_case_at(prediction, static_cast<double>(from_utc));
  while (static_cast<double>(month->start_utc_seconds) < static_cast<double>(to_utc)) {
    const double start = static_cast<double>(month->start_utc_seconds);
    const double end = start + month->interval_hours * 3600;
    for (const StationEvent& e : events_around(*month, current)) {
      // Months come in time order and each adds just the events inside its own bounds, which keeps
      // merged sorted as has_same_event requires.
      if (e.utc_seconds >= start && e.utc_seconds < end) {
        // A seam's event found by both months is kept once, as the earlier month has it.
        if (!has_same_event(merged, e)) merged.push_back(e);
      } else if (e.utc_seconds < start) {
        // Suppose the earlier month puts a high 20 seconds after the seam and the later month puts
        // it 20 seconds before: neither owns it, and it survives just through this list.
        early.push_back(e);
      }
    }
    const int next_year = month->month == 12 ? month->year + 1 : month->year;
    const int next_month = month->month == 12 ? 1 : month->month + 1;
    month = &month_case(prediction, next_year, next_month);
  }
  // An event near a seam that each month put on the other side of it is kept, as the
  // later month has it.
  std::vector<StationEvent> lost;
  // The finds go to a separate list because appending to merged here would break the order the
  // search depends on.
  for (const StationEvent& e : early)
    if (!has_same_event(merged, e)) lost.push_back(e);
  merged.insert(merged.end(), lost.begin(), lost.end());
  std::sort(merged.begin(), merged.end(), [](const StationEvent& a, const StationEvent& b) {
    return a.utc_seconds < b.utc_seconds;
  });
  // Whole months were searched, so the events outside the span go now. This also removes the first
  // month's early events, which lie before from_utc.
  std::erase_if(merged, [&](const StationEvent& e) {
    return e.utc_seconds < static_cast<double>(from_utc) ||
           e.utc_seconds >= static_cast<double>(to_utc);
  });
  return merged;
}
