// Every turning point and zero crossing of a curve, by sampling the rate and the
// acceleration and bisection.
#include "forecast/every_turn.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double resolution_hours = 1e-7;

int sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// The root in [lo, hi] of a function given by its sign at a time, `sign_lo` at lo and the
// other one (or 0) at hi. `narrowed(lo, hi)` is told each interval before its middle is
// asked for.
template <class SignAt, class Narrowed>
double bisect(const SignAt& sign_at, const Narrowed& narrowed, double lo, double hi, int sign_lo) {
  while (hi - lo > resolution_hours) {
    const double middle = lo + (hi - lo) / 2;
    if (middle <= lo || middle >= hi) break;
    narrowed(lo, hi);
    const int s = sign_at(middle);
    if (s == 0) return middle;
    if (s == sign_lo) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  return lo + (hi - lo) / 2;
}

template <std::size_t n>
double polynomial(const std::array<double, n>& c, double h) {
  double sum = c[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) sum = sum * h + c[i];
  return sum;
}

// The signs of a curve's rate, acceleration and value: from the series about the latest
// interval it was made for where it serves and tells, else from the curve itself.
class CurveSigns {
 public:
  CurveSigns(const CurveAt& curve, const CurveSeriesAt& series)
      : curve_(curve), series_at_(series) {}

  // A series for [lo, hi] from its middle, unless the latest one already covers it.
  void cover(double lo, double hi) {
    if (!series_at_ || (series_.radius >= 0 && lo >= series_.center - series_.radius &&
                        hi <= series_.center + series_.radius))
      return;
    const double center = lo + (hi - lo) / 2;
    // A little wider than the half width, so that both ends lie inside despite rounding.
    const double radius = std::max(center - lo, hi - center) * (1 + 1e-9);
    series_at_(center, radius, series_);
  }
  // Covered by a series only from where a bisection of 0.1 hour starts (a wider one would
  // need more terms).
  void cover_when_narrow(double lo, double hi) {
    if (hi - lo <= turn_sampling_hours * (1 + 1e-9)) cover(lo, hi);
  }

  int rate(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      const double v = polynomial(series_.rate, h);
      if (std::fabs(v) > series_.rate_error) return sign(v);
    }
    return sign(curve_(t).tide_rate);
  }
  int acceleration(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      const double v = polynomial(series_.acceleration, h);
      if (std::fabs(v) > series_.acceleration_error) return sign(v);
    }
    return sign(curve_(t).tide_acceleration);
  }
  int value(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      const double v = polynomial(series_.value, h) - series_.sum_at_zero_value;
      if (std::fabs(v) > series_.value_error) return sign(v);
    }
    return sign(curve_(t).tide_value);
  }

 private:
  // Hours from the series' center, or NaN where no series serves.
  double offset(double t) const {
    if (series_.radius < 0 || std::fabs(t - series_.center) > series_.radius)
      return std::numeric_limits<double>::quiet_NaN();
    return t - series_.center;
  }

  const CurveAt& curve_;
  const CurveSeriesAt& series_at_;
  CurveSeries series_;
};

}  // namespace

void series_of_cosines(const double* amplitude, const double* speed, const double* phase,
                       std::size_t count, double center, double radius, CurveSeries& series) {
  constexpr int order = turn_series_order;
  static_assert((order + 1) % 4 == 0, "the derivatives are summed four at a time");
  constexpr double eps = std::numeric_limits<double>::epsilon();
  // d[n] = sum a w^n cos(x + n pi / 2), the n-th derivative of S at the center.
  std::array<double, order + 1> d{};
  // The rounding of the terms' arguments and of their sines and cosines, each term's share
  // weighed by a w^n (n = 0, 1, 2); the sums of a w^n; the truncation of each series.
  double round0 = 0, round1 = 0, round2 = 0, sum0 = 0, sum1 = 0, sum2 = 0;
  double cut0 = 0, cut1 = 0, cut2 = 0, growth = 1;  // r^(order + 1 - j) / (order + 1 - j)!
  double power = 1;
  for (int m = 1; m <= order + 1; ++m) {
    power *= radius / m;
    if (m == order - 1) cut2 = power;
    if (m == order) cut1 = power;
    if (m == order + 1) cut0 = power;
  }
  double cut_sum = 0;  // sum of |a w^(order + 1)| with the tail's factor
  for (std::size_t k = 0; k < count; ++k) {
    const double a = amplitude[k], w = speed[k];
    const double x = w * center + phase[k];
    const double c = std::cos(x), s = std::sin(x);
    double p = a;  // a w^n
    for (int n = 0; n <= order; n += 4) {
      d[static_cast<std::size_t>(n)] += p * c;
      p *= w;
      d[static_cast<std::size_t>(n) + 1] -= p * s;
      p *= w;
      d[static_cast<std::size_t>(n) + 2] -= p * c;
      p *= w;
      d[static_cast<std::size_t>(n) + 3] += p * s;
      p *= w;
    }
    const double aw0 = std::fabs(a), aw1 = std::fabs(a * w), aw2 = std::fabs(a * w * w);
    // The argument speed t + phase is rounded twice (the product, the sum) here and in the
    // direct sum at t, |t| <= |center| + radius; each sine and cosine by about an ulp.
    const double argument =
        4 * eps * (std::fabs(w) * (std::fabs(center) + radius) + std::fabs(phase[k]) + 2);
    round0 += aw0 * argument;
    round1 += aw1 * argument;
    round2 += aw2 * argument;
    sum0 += aw0;
    sum1 += aw1;
    sum2 += aw2;
    // The terms past the last: a w^m r^(m-j) / (m-j)! from m = order + 1 on, a geometric
    // tail once w r is below (order - 1) / 2.
    const double wr = std::fabs(w) * radius;
    if (wr > (order - 1) / 2.0) {
      cut_sum = std::numeric_limits<double>::infinity();
    } else {
      cut_sum += std::fabs(p) / (1 - wr / (order - 1));  // p is a w^(order + 1) now
    }
    growth = std::max(growth, std::exp(wr));
  }
  double factorial = 1;
  for (int n = 0; n <= order; ++n) {
    if (n > 0) factorial *= n;
    series.value[static_cast<std::size_t>(n)] = d[static_cast<std::size_t>(n)] / factorial;
  }
  factorial = 1;
  for (int n = 0; n < order; ++n) {
    if (n > 0) factorial *= n;
    series.rate[static_cast<std::size_t>(n)] = d[static_cast<std::size_t>(n) + 1] / factorial;
  }
  factorial = 1;
  for (int n = 0; n + 1 < order; ++n) {
    if (n > 0) factorial *= n;
    series.acceleration[static_cast<std::size_t>(n)] =
        d[static_cast<std::size_t>(n) + 2] / factorial;
  }
  // The sums' own rounding, the series' and the direct sum's: a few ulps of the sum of the
  // terms' sizes for each term and each power; then a wide margin over it all.
  const double sums = (static_cast<double>(count) + 4 * order + 8) * eps * growth;
  constexpr double margin = 64;
  series.center = center;
  series.radius = radius;
  series.value_error = margin * (round0 + sums * sum0) + 2 * cut_sum * cut0;
  series.rate_error = margin * (round1 + sums * sum1) + 2 * cut_sum * cut1;
  series.acceleration_error = margin * (round2 + sums * sum2) + 2 * cut_sum * cut2;
  series.sum_at_zero_value = 0;
}

std::vector<CurveTurn> every_turn(const CurveAt& curve, double from_hours, double to_hours,
                                  double step_hours, const CurveGrid& grid,
                                  const CurveSeriesAt& series) {
  std::vector<CurveTurn> turns;
  // About four turns a day.
  turns.reserve(static_cast<std::size_t>(std::max(0.0, (to_hours - from_hours) / 5)) + 8);
  CurveSigns signs(curve, series);
  const auto rate = [&signs](double t) { return signs.rate(t); };
  const auto acceleration = [&signs](double t) { return signs.acceleration(t); };
  const auto within_step = [](double, double) {};
  // A turn at t: the rate passes from sign `before` to the other.
  const auto add = [&](double t, int before) {
    if (t < from_hours || t >= to_hours) return;
    turns.push_back({t, curve(t), before > 0});
  };
  // The grid's samples, a block at a time when a faster way to them is given.
  constexpr std::size_t grid_block = 1024;
  std::vector<PredictionSample> block;
  long block_first = 0;
  const auto grid_sample = [&](long k) {
    if (!grid) return curve(from_hours + static_cast<double>(k) * step_hours);
    if (block.empty() || k < block_first || k >= block_first + static_cast<long>(block.size())) {
      block.resize(grid_block);
      block_first = k;
      grid(from_hours + static_cast<double>(k) * step_hours, step_hours, grid_block, block.data());
    }
    return block[static_cast<std::size_t>(k - block_first)];
  };
  PredictionSample a = grid_sample(0);
  // The sign the rate had last before it was 0, so that a rate exactly 0 at a sample counts
  // once, and only where it changes sign.
  int last_sign = sign(a.tide_rate);
  double a_hours = from_hours;
  for (long k = 1; a_hours < to_hours; ++k) {
    const double b_hours = from_hours + static_cast<double>(k) * step_hours;
    const PredictionSample b = grid_sample(k);
    const int sa = sign(a.tide_rate), sb = sign(b.tide_rate);
    if (sa != 0 && sb != 0 && sa != sb) {
      signs.cover(a_hours, b_hours);
      add(bisect(rate, within_step, a_hours, b_hours, sa), sa);
      last_sign = sb;
    } else if (sa != 0 && sa == sb && sign(a.tide_acceleration) == -sa &&
               sign(b.tide_acceleration) == sa) {
      // The rate moves towards 0 and back: its extremum inside the step decides.
      signs.cover(a_hours, b_hours);
      const double c_hours = bisect(acceleration, within_step, a_hours, b_hours, -sa);
      if (rate(c_hours) == -sa) {
        add(bisect(rate, within_step, a_hours, c_hours, sa), sa);
        add(bisect(rate, within_step, c_hours, b_hours, -sa), -sa);
      }
    } else if (sb == 0) {
      // Exactly 0 at a sample: a turn when the sign after it differs from the one before.
      const int after = sign(curve(b_hours + resolution_hours).tide_rate);
      if (last_sign != 0 && after == -last_sign) add(b_hours, last_sign);
      if (after != 0) last_sign = after;
    } else {
      last_sign = sb;
    }
    a = b;
    a_hours = b_hours;
  }
  std::sort(turns.begin(), turns.end(),
            [](const CurveTurn& x, const CurveTurn& y) { return x.hours < y.hours; });
  return turns;
}

std::vector<double> every_zero_crossing(const CurveAt& curve, const std::vector<CurveTurn>& turns,
                                        double from_hours, double to_hours,
                                        const CurveSeriesAt& series) {
  std::vector<double> ends{from_hours};
  for (const CurveTurn& t : turns)
    if (t.hours > from_hours && t.hours < to_hours) ends.push_back(t.hours);
  ends.push_back(to_hours);
  CurveSigns signs(curve, series);
  const auto value = [&signs](double t) { return signs.value(t); };
  const auto narrowed = [&signs](double lo, double hi) { signs.cover_when_narrow(lo, hi); };
  std::vector<double> crossings;
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
    const int s0 = value(ends[i]), s1 = value(ends[i + 1]);
    if (s0 != 0 && s1 != 0 && s0 != s1) {
      const double at = bisect(value, narrowed, ends[i], ends[i + 1], s0);
      if (at >= from_hours && at < to_hours) crossings.push_back(at);
    }
  }
  return crossings;
}
