/*
 * Finds when a body rises or sets by following the difference between its altitude and its
 * standard altitude, which changes sign at those instants. altitude_crossings samples that
 * difference at a fixed step, adds the extreme near each sample where the trend reverses, and
 * bisects each pair of neighbouring points with different signs. Each evaluation calls place_at
 * and recomputes sidereal time, so the step size and the two tolerances set the cost.
 */
#include "sky/altitude_crossings.h"

#include <algorithm>
#include <cmath>

#include "harmonic/angles.h"
#include "sky/sky_time.h"

double greenwich_apparent_sidereal_deg(double utc_seconds) {
  // Nutation and obliquity run on TT centuries, while the mean sidereal time below takes the UTC
  // day in place of UT.
  const double t = julian_centuries_tt(utc_seconds);
  const Nutation n = nutation(t);
  const double eps = mean_obliquity_deg(t) + n.obliquity_deg;
  return reduce_degrees(greenwich_mean_sidereal_deg(julian_day_of_utc(utc_seconds)) +
                        n.longitude_deg * std::cos(eps * deg_to_rad));
}

double altitude_above_standard_deg(const BodyPlaceAt& place_at, const Observer& observer,
                                   double utc_seconds) {
  const BodyPlace place = place_at(utc_seconds);
  // The angle is not reduced to one turn, since only its cosine is used: 365 degrees serves as
  // well as 5.
  const double hour_angle = (greenwich_apparent_sidereal_deg(utc_seconds) + observer.longitude_deg -
                             place.equatorial.right_ascension_deg) *
                            deg_to_rad;
  const double phi = observer.latitude_deg * deg_to_rad;
  const double delta = place.equatorial.declination_deg * deg_to_rad;
  const double sin_h =
      std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hour_angle);
  // Rounding can push the sine slightly past 1 or -1, where asin would return NaN, so it is
  // clamped first.
  return std::asin(std::fmax(-1.0, std::fmin(1.0, sin_h))) / deg_to_rad -
         place.standard_altitude_deg;
}

namespace {

constexpr double crossing_tolerance_seconds = 0.1;

// Bisection of a sign change of f on [a, b] (f(a) and f(b) of opposite signs or f(b) zero).
template <typename F>
double bisect(const F& f, double a, double fa, double b) {
  // A bracket of 600 s needs 13 halvings, to about 0.07 s, and the middle returned is then within
  // 0.05 s of the sign change.
  while (b - a > crossing_tolerance_seconds) {
    const double mid = 0.5 * (a + b);
    const double fm = f(mid);
    // Zero counts as not negative, matching the sign test in altitude_crossings. The two must
    // agree or the wrong half could be kept.
    if ((fm < 0.0) == (fa < 0.0)) {
      a = mid;
      fa = fm;
    } else {
      b = mid;
    }
  }
  return 0.5 * (a + b);
}

// The instant of f's extreme in [a, b] by golden-section search: its maximum when
// `maximum`, else its minimum.
template <typename F>
double extreme_instant(const F& f, double a, double b, bool maximum) {
  // With this ratio, about 0.618, one inner point of the old bracket is also an inner point of the
  // new one, so each pass evaluates f once. On [0, 1000] the points are about 382 and 618; if 382
  // is better, the bracket becomes [0, 618] and 382 serves as its upper point.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  const auto better = [maximum](double x, double y) { return maximum ? x > y : x < y; };
  double c = b - ratio * (b - a);
  double d = a + ratio * (b - a);
  double fc = f(c);
  double fd = f(d);
  while (b - a > 1.0) {
    if (better(fc, fd)) {
      b = d;
      d = c;
      fd = fc;
      c = b - ratio * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + ratio * (b - a);
      fd = f(d);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace

std::vector<AltitudeCrossing> altitude_crossings(const BodyPlaceAt& place_at,
                                                 const Observer& observer, double start_utc,
                                                 double end_utc, double step_seconds) {
  std::vector<AltitudeCrossing> crossings;
  if (!(end_utc > start_utc)) return crossings;
  const auto f = [&](double t) { return altitude_above_standard_deg(place_at, observer, t); };
  // Samples at the step, the last one at the end itself.
  std::vector<double> times;
  // An interval of 1500 s at a step of 600 gives a count of 3, for samples at 0, 600 and 1200, and
  // the end follows at 1500. An interval of exactly 1200 s gives 2, so the end is not sampled
  // twice.
  const auto count = static_cast<long>(std::ceil((end_utc - start_utc) / step_seconds));
  for (long i = 0; i < count; ++i)
    times.push_back(start_utc + static_cast<double>(i) * step_seconds);
  times.push_back(end_utc);
  std::vector<double> values;
  values.reserve(times.size());
  for (double t : times) values.push_back(f(t));

  // Brackets of sign changes, with a turning point inside a pair of samples split there.
  std::vector<std::pair<double, double>> points;  // (time, value), in time order
  points.emplace_back(times[0], values[0]);
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (i + 1 < times.size()) {
      const double before = values[i] - values[i - 1];
      const double after = values[i + 1] - values[i];
      // Opposite slopes on either side of sample i mean that an extreme lies between its two
      // neighbours, before or after the sample itself.
      if ((before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0)) {
        const double te = extreme_instant(f, times[i - 1], times[i + 1], before > 0.0);
        if (te < times[i]) {
          points.emplace_back(te, f(te));
          points.emplace_back(times[i], values[i]);
        } else {
          points.emplace_back(times[i], values[i]);
          points.emplace_back(te, f(te));
        }
        continue;
      }
    }
    points.emplace_back(times[i], values[i]);
  }
  // Extremes found around neighbouring samples can fall in the same gap out of order, so the
  // points are sorted before they are paired.
  std::sort(points.begin(), points.end());
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [ta, fa] = points[i - 1];
    const auto [tb, fb] = points[i];
    // An extreme may coincide with a sample, which leaves a pair with no time between its points.
    if (!(tb > ta)) continue;
    // Because zero counts as not negative, values of -1, 0, 1 give one crossing, in the first
    // pair.
    if ((fa < 0.0) != (fb < 0.0)) {
      const double t = bisect(f, ta, fa, tb);
      if (t >= start_utc && t < end_utc) crossings.push_back({t, fa < 0.0});
    }
  }
  return crossings;
}
