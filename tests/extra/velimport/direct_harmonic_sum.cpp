// A second prediction method for the tests, from the database's own yearly tables.
#include "extra/velimport/direct_harmonic_sum.h"

#include <cmath>
#include <stdexcept>

#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/extreme_search.h"
#include "prediction/station_kind.h"
#include "tools/databases/harmonic_database.h"

// Sums a station's constituents directly from the yearly tables, and separately runs the engine's
// terms and extreme search, giving two predictions that tests can compare. On the direct side
// direct_sum_for builds the terms once, direct_value evaluates value and rate at a Julian date,
// and direct_extremes looks for sign changes of that rate. On the engine side engine_terms feeds
// engine_extremes, whose times are hours from the start, not Julian dates.
double julian_day_number(int year, int month, int day) {
  // Days from 1970-01-01 by the civil-from-days inverse (Howard Hinnant's algorithm).
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 falls in the March-based year 1969: era 4, yoe 369, doy 306 and doe 135080, so days
  // is 0 and the result 2440587.5.
  const double days = era * 146097.0 + doe - 719468.0;
  return days + 2440587.5;
}

DirectSum direct_sum_for(const DatabaseStation& station, int year, bool leave_out_m1) {
  DirectSum sum;
  sum.z0 = station.datum_offset;
  sum.kind = station.level_units == "knots^2" ? 2 : station.level_units == "knots" ? 1 : 0;
  sum.origin_jd = julian_day_number(year, 1, 1);
  for (const auto& c : station.constituents) {
    if (leave_out_m1 && c.name == "M1") continue;
    const auto factors = database_yearly_factors(c.name, year);
    if (!factors) throw std::runtime_error("no yearly factors for " + c.name);
    // The argument at UTC time t (hours from the origin) is speed t + V0+u - G, and an epoch
    // E referred to the meridian Z hours east is G + speed Z.
    sum.terms.push_back({c.speed_deg_per_hour, factors->node_factor * c.amplitude,
                         factors->equilibrium_argument_deg - c.epoch_deg +
                             c.speed_deg_per_hour * station.zone_offset_hours});
  }
  return sum;
}

Value direct_value(const DirectSum& sum, double jd_utc) {
  const double t = (jd_utc - sum.origin_jd) * 24.0;
  double s = 0, rate = 0;
  for (const auto& term : sum.terms) {
    const double angle = (term.speed_deg_per_hour * t + term.phase_deg) * deg_to_rad;
    s += term.amplitude_factor * std::cos(angle);
    rate -= term.amplitude_factor * term.speed_deg_per_hour * deg_to_rad * std::sin(angle);
  }
  // For knots^2 the sum is a squared speed, so its root is taken with the sign kept: -4 gives -2.
  // The rate stays that of the sum, which turns at the same instants.
  if (sum.kind == 2) s = std::copysign(std::sqrt(std::fabs(s)), s);
  return {s + sum.z0, rate};
}

std::vector<Extreme> direct_extremes(const DirectSum& sum, double from_jd, double to_jd) {
  std::vector<Extreme> found;
  const double step = 0.05 / 24.0;
  double a = from_jd;
  double rate_a = direct_value(sum, a).rate;
  // Two turns within one step leave the sign equal at both ends and go unseen.
  for (double b = from_jd + step; b <= to_jd; b += step) {
    const double rate_b = direct_value(sum, b).rate;
    if ((rate_a > 0) != (rate_b > 0)) {
      double lo = a, hi = b;
      // Halving a 180-second step takes about 18 rounds to get below a millisecond; lo keeps the
      // sign of rate_a, so the change stays between lo and hi.
      while ((hi - lo) * 86400.0 > 1e-3) {
        const double mid = 0.5 * (lo + hi);
        if ((direct_value(sum, mid).rate > 0) == (rate_a > 0)) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      const double at = 0.5 * (lo + hi);
      found.push_back({at, direct_value(sum, at).value});
    }
    a = b;
    rate_a = rate_b;
  }
  return found;
}

PredictionTerms engine_terms(const StationConstants& station, double start_day_number,
                             double end_day_number, bool leave_out_m1) {
  const AstroElements elements =
      compute_elements(start_day_number, 0.5 * (start_day_number + end_day_number));
  const ConstituentFactors factors = compute_constituent_factors(elements);
  std::array<double, constituent_count> amplitude = station.amplitude;
  std::array<double, constituent_count> epoch{};
  for (int k = 0; k < constituent_count; ++k) epoch[k] = -station.minus_epoch[k];
  // A zero amplitude removes M1 while the arrays stay indexed by constituent.
  if (leave_out_m1) amplitude[constituent::M1] = 0;
  return compute_prediction_terms(factors, amplitude, epoch, station.z0,
                                  is_hydraulic(station_kind_of(station.station_kind)));
}

std::vector<EngineExtreme> engine_extremes(const PredictionTerms& terms, double interval_hours) {
  std::vector<EngineExtreme> found;
  auto evaluate = [&](double t) { return evaluate_tide(terms, t); };
  ExtremeSearch search;
  search.sample = evaluate(0);
  search.previous_rate = search.sample.tide_rate;
  // The search may run 24 hours past the end, but an extreme found there ends the loop unrecorded.
  while (find_next_extreme(search, 1.5, interval_hours + 24, evaluate) &&
         search.hours_from_start <= interval_hours)
    found.push_back({search.hours_from_start, search.sample.tide_value});
  return found;
}
