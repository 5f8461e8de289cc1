/*
 * Predicts values, rates and events either straight from a station's own constants or, for a
 * station with a reference and published differences, by bending the reference's curve to fit its
 * moved extremes. Whether p.differences is set chooses between these paths, and p.method chooses
 * the monthly or yearly prediction beneath both. On the mapped path prepare_span fills p.moved,
 * which mapped_value searches. predicted_events prepares its own span, but predicted_at and
 * predicted_values_at_step do not, so prepare_span has to come first or they read 0.
 */
#include "forecast/station_predictor.h"

#include <algorithm>
#include <cmath>

#include "forecast/moved_extreme.h"

namespace {

// Margin around a span for the moved extremes: a day beyond the largest time difference.
constexpr std::int64_t margin_seconds = 86400;
// The subordinate's rate: the mapped curve's change over a minute centred on the instant.
constexpr std::int64_t rate_half_width_seconds = 30;

// Maps by time, then by height: the fraction of the way between two moved extremes picks the
// reference's time, and how far the reference has gone between its own extremes there is applied
// to the moved ones. With reference extremes 1 and 5, moved ones 2 and 8, and a reference value of
// 2, the share is 0.25 and the result 3.5.
double mapped_value(StationPredictor& p, double utc_seconds) {
  const std::vector<MovedExtreme>& m = p.moved;
  // Finds the first extreme strictly later than the instant, so a is at or before it, b after it,
  // and the time difference divided by below is never 0.
  auto after =
      std::upper_bound(m.begin(), m.end(), utc_seconds,
                       [](double t, const MovedExtreme& e) { return t < e.moved.utc_seconds; });
  if (after == m.begin() || after == m.end()) return 0;  // outside the prepared span
  const MovedExtreme& a = *(after - 1);
  const MovedExtreme& b = *after;
  const double fraction =
      (utc_seconds - a.moved.utc_seconds) / (b.moved.utc_seconds - a.moved.utc_seconds);
  const double reference_time =
      a.reference.utc_seconds + fraction * (b.reference.utc_seconds - a.reference.utc_seconds);
  const double reference_value = harmonic_sample(p, reference_time).tide_value;
  const double span = b.reference.value - a.reference.value;
  // Two equal reference extremes leave no height to take a share of, so the share of time stands
  // in.
  const double share = span == 0 ? fraction : (reference_value - a.reference.value) / span;
  return a.moved.value + share * (b.moved.value - a.moved.value);
}

}  // namespace

StationPredictor station_predictor(const FoundStation& found, double standard_offset_hours,
                                   PredictionMethod method) {
  StationPredictor p;
  p.method = method;
  p.current = is_current(kind_of(found.station));
  // Both are needed; differences without a reference leave p.differences unset, and the station is
  // predicted from its own constants.
  if (found.reference && found.facts.differences) {
    p.harmonic =
        monthly_prediction(found.reference->station, found.reference->standard_offset_hours);
    p.yearly = yearly_prediction(found.reference->station, found.reference->constituents,
                                 found.reference->standard_offset_hours);
    p.differences = found.facts.differences;
  } else {
    p.harmonic = monthly_prediction(found.station, standard_offset_hours);
    p.yearly = yearly_prediction(found.station, found.facts.constituents, standard_offset_hours);
  }
  return p;
}

PredictionSample harmonic_sample(StationPredictor& p, double utc_seconds) {
  return p.method == PredictionMethod::yearly ? yearly_sample(p.yearly, utc_seconds)
                                              : prediction_at_time(p.harmonic, utc_seconds);
}

std::vector<StationEvent> harmonic_events(StationPredictor& p, std::int64_t from_utc,
                                          std::int64_t to_utc) {
  return p.method == PredictionMethod::yearly ? yearly_events(p.yearly, from_utc, to_utc)
                                              : station_events(p.harmonic, from_utc, to_utc);
}

void prepare_span(StationPredictor& p, std::int64_t from_utc, std::int64_t to_utc) {
  if (!p.differences) return;
  if (!p.moved.empty() && from_utc >= p.moved_from && to_utc <= p.moved_to) return;
  // Widened because an extreme just outside the span can move into it, and because mapped_value
  // needs an extreme on either side of each instant.
  p.moved_from = from_utc - margin_seconds;
  p.moved_to = to_utc + margin_seconds;
  p.moved.clear();
  for (const StationEvent& e : harmonic_events(p, p.moved_from, p.moved_to)) {
    // A slack is no extreme; kept here, it would split the stretch between two extremes that
    // mapped_value works on.
    if (e.kind == EventKind::slack) continue;
    p.moved.push_back({e, moved_event(e, *p.differences, p.current)});
  }
  // Highs and lows move by different times, so the reference's order may not survive, and the
  // binary search in mapped_value needs the moved times ascending.
  std::stable_sort(p.moved.begin(), p.moved.end(),
                   [](const MovedExtreme& a, const MovedExtreme& b) {
                     return a.moved.utc_seconds < b.moved.utc_seconds;
                   });
}

ValueAndRate predicted_at(StationPredictor& p, std::int64_t utc_seconds) {
  if (!p.differences) {
    const PredictionSample s = p.method == PredictionMethod::yearly
                                   ? yearly_sample(p.yearly, static_cast<double>(utc_seconds))
                                   : prediction_at_instant(p.harmonic, utc_seconds);
    return {s.tide_value, s.tide_rate};
  }
  const double t = static_cast<double>(utc_seconds);
  const double before = mapped_value(p, t - rate_half_width_seconds);
  const double after = mapped_value(p, t + rate_half_width_seconds);
  // The change over 60 seconds is scaled to an hour: 0.01 becomes 0.6 per hour.
  return {mapped_value(p, t), (after - before) * 3600.0 / (2 * rate_half_width_seconds)};
}

void predicted_values_at_step(StationPredictor& p, std::int64_t from_utc, std::int64_t step_seconds,
                              std::size_t count, double* values) {
  if (!p.differences && p.method == PredictionMethod::yearly) {
    yearly_values_at_step(p.yearly, static_cast<double>(from_utc),
                          static_cast<double>(step_seconds), count, values);
    return;
  }
  for (std::size_t i = 0; i < count; ++i)
    values[i] = predicted_at(p, from_utc + static_cast<std::int64_t>(i) * step_seconds).value;
}

std::vector<StationEvent> predicted_events(StationPredictor& p, std::int64_t from_utc,
                                           std::int64_t to_utc) {
  if (!p.differences) return harmonic_events(p, from_utc, to_utc);
  prepare_span(p, from_utc, to_utc);
  std::vector<StationEvent> events;
  const double from = static_cast<double>(from_utc), to = static_cast<double>(to_utc);
  for (const MovedExtreme& m : p.moved)
    if (m.moved.utc_seconds >= from && m.moved.utc_seconds < to) events.push_back(m.moved);
  if (p.current) {
    // Slack where the mapped curve passes through 0, between a flood and an ebb; where the
    // published differences give the slack's own offset (flood begins, ebb begins), the
    // reference's slack moved by it, as the published predictions have it.
    const PublishedDifferences& d = *p.differences;
    for (std::size_t i = 0; i + 1 < p.moved.size(); ++i) {
      const MovedExtreme &a = p.moved[i], &b = p.moved[i + 1];
      // Read just inside both ends: at exactly b's time the search would already pick the next
      // pair, or return 0 after the last.
      const double lo_value = mapped_value(p, a.moved.utc_seconds + 1e-6);
      if ((lo_value < 0) == (mapped_value(p, b.moved.utc_seconds - 1e-6) < 0)) continue;
      const bool before_flood = lo_value < 0;
      const std::optional<double> offset_minutes =
          before_flood ? d.flood_begins_minutes : d.ebb_begins_minutes;
      // The slack's own offset applies when the reference starts on the same side of 0 and its two
      // extremes are still in time order after the sort.
      const bool published = offset_minutes.has_value() &&
                             (a.reference.value < 0) == before_flood &&
                             a.reference.utc_seconds < b.reference.utc_seconds;
      auto curve = [&](double t) {
        return published ? harmonic_sample(p, t).tide_value : mapped_value(p, t);
      };
      // With a published offset the search runs in the reference's time on its own curve,
      // otherwise in moved time on the mapped curve.
      double lo = published ? a.reference.utc_seconds : a.moved.utc_seconds;
      double hi = published ? b.reference.utc_seconds : b.moved.utc_seconds;
      // The mapped curve may change sign where the reference's does not; halving would then close
      // in on an end that is no slack.
      if (published && (curve(lo) < 0) == (curve(hi) < 0)) continue;
      // lo stays on the side before the slack and hi beyond it. A gap of six hours, 21600 seconds,
      // takes 16 halvings.
      while (hi - lo > 0.5) {
        const double middle = (lo + hi) / 2;
        if ((curve(middle) < 0) == before_flood) {
          lo = middle;
        } else {
          hi = middle;
        }
      }
      // The offset is added after the search, as it moves the reference's slack to this station:
      // 12 minutes adds 720 seconds.
      const double at = (lo + hi) / 2 + (published ? 60 * *offset_minutes : 0);
      if (at >= from && at < to) events.push_back({at, EventKind::slack, 0});
    }
    // Slacks were appended after all the extremes, so the two runs are merged into time order
    // here.
    std::sort(events.begin(), events.end(), [](const StationEvent& a, const StationEvent& b) {
      return a.utc_seconds < b.utc_seconds;
    });
  }
  return events;
}
