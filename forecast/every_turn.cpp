// Every turning point and zero crossing of a curve, by sampling the rate and the
// acceleration and bisection.
#include "forecast/every_turn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "harmonic/cos_sin.h"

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

// c[0] + c[1] h + ... + c[degree] h^degree by Horner's rule.
template <std::size_t n>
double polynomial(const std::array<double, n>& c, int degree, double h) {
  double sum = c[static_cast<std::size_t>(degree)];
  for (std::size_t i = static_cast<std::size_t>(degree); i-- > 0;) sum = sum * h + c[i];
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
    root_zone_ = -1;
  }

  // Where the series' rate is monotonic over its whole radius (its acceleration stays
  // further from 0 than the jerk can move it), its sign at a time further than `root_zone_`
  // from its root is the side the time lies on: the sign the polynomial itself gives there,
  // beyond its bound. The root by Newton's method, a few polynomials for the 20 of a
  // bisection; `rate` then asks the polynomial only near the root.
  void find_rate_root(double lo, double hi) {
    root_zone_ = -1;
    if (series_.radius < 0 || series_.degree < 3) return;
    const double slope = std::fabs(series_.acceleration[0]) - series_.jerk_bound * series_.radius -
                         series_.acceleration_error;
    if (!(slope > 0)) return;
    const double ha = lo - series_.center, hb = hi - series_.center;
    double h = -series_.rate[0] / series_.acceleration[0];
    bool converged = false;
    for (int i = 0; i < 8 && !converged; ++i) {
      h = std::clamp(h, ha, hb);
      const double step = polynomial(series_.rate, series_.degree - 1, h) /
                          polynomial(series_.acceleration, series_.degree - 2, h);
      h -= step;
      converged = std::fabs(step) < 1e-13;
    }
    if (!converged || !(h >= ha && h <= hb) ||
        !(std::fabs(polynomial(series_.rate, series_.degree - 1, h)) <= series_.rate_error))
      return;
    root_ = h;
    root_zone_ = 3 * series_.rate_error / slope + 1e-13;
    root_side_ = series_.acceleration[0] > 0 ? 1 : -1;
  }
  // Covered by a series only from where a bisection of 0.1 hour starts (a wider one would
  // need more terms).
  void cover_when_narrow(double lo, double hi) {
    if (hi - lo <= turn_sampling_hours * (1 + 1e-9)) cover(lo, hi);
  }

  int rate(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      if (root_zone_ >= 0 && std::fabs(h - root_) > root_zone_)
        return h > root_ ? root_side_ : -root_side_;
      const double v = polynomial(series_.rate, series_.degree - 1, h);
      if (std::fabs(v) > series_.rate_error) return sign(v);
    }
    return sign(curve_(t).tide_rate);
  }
  int acceleration(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      const double v = polynomial(series_.acceleration, series_.degree - 2, h);
      if (std::fabs(v) > series_.acceleration_error) return sign(v);
    }
    return sign(curve_(t).tide_acceleration);
  }
  int value(double t) const {
    const double h = offset(t);
    if (!std::isnan(h)) {
      const double v = polynomial(series_.value, series_.degree, h) - series_.sum_at_zero_value;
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
  double root_ = 0, root_zone_ = -1;  // hours from the center; a zone below 0: no root
  int root_side_ = 1;                 // the rate's sign after the root
};

// cos x and sin x of x = speed t + phase for four terms, each x reduced into one turn as
// reduce_radians does: plain arithmetic the compiler evaluates two or four at a time.
[[gnu::always_inline]] inline void cos_sin_loop(const double* __restrict speed,
                                                const double* __restrict phase, double t,
                                                double* __restrict c, double* __restrict s) {
  for (std::size_t l = 0; l < 4; ++l) {
    const double x = speed[l] * t + phase[l];
    const double theta = x - floor_of(x / two_pi) * two_pi;
    double cos_theta, sin_theta;
    cos_sin_of(theta, cos_theta, sin_theta);
    c[l] = cos_theta;
    s[l] = sin_theta;
  }
}

using CosSinFour = void (*)(const double*, const double*, double, double*, double*);

void cos_sin_portable(const double* __restrict speed, const double* __restrict phase, double t,
                      double* __restrict c, double* __restrict s) {
  cos_sin_loop(speed, phase, t, c, s);
}

// Compiled a second time for AVX2 where the processor has it (all four in one register),
// chosen once when the program starts: the same operations, the same doubles.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void cos_sin_avx2(const double* __restrict speed,
                                                  const double* __restrict phase, double t,
                                                  double* __restrict c, double* __restrict s) {
  cos_sin_loop(speed, phase, t, c, s);
}

const CosSinFour cos_sin_of_four = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? cos_sin_avx2 : cos_sin_portable;
}();
#else
const CosSinFour cos_sin_of_four = cos_sin_portable;
#endif

}  // namespace

CosineSeriesTerms cosine_series_terms(const double* amplitude, const double* speed,
                                      const double* phase, std::size_t count, double radius) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  CosineSeriesTerms t;
  t.count = (count + 3) / 4 * 4;
  t.radius = radius;
  t.speed.assign(t.count, 0);
  t.phase.assign(t.count, 0);
  std::vector<double> a(t.count, 0);
  for (std::size_t k = 0; k < count; ++k) {
    t.speed[k] = speed[k];
    t.phase[k] = phase[k];
    a[k] = amplitude[k];
  }
  for (std::size_t k = 0; k < count; ++k) {
    const double w = std::fabs(speed[k]), ak = std::fabs(amplitude[k]);
    double weight = ak;  // |a w^j|
    for (std::size_t j = 0; j < 3; ++j) {
      t.size[j] += weight;
      t.phase_weight[j] += weight * (std::fabs(phase[k]) + 2);
      weight *= w;
      t.speed_weight[j] += weight;
    }
    t.growth = std::max(t.growth, std::exp(w * radius));
  }
  // The least degree D whose first neglected terms, a w^m r^(m-j) / (m-j)! from m = D + 1 on
  // (a geometric tail once w r is below (D - 1) / 2), lie below an ulp's worth of the sums.
  for (int degree = 3;; ++degree) {
    double cut_sum = 0;  // sum |a w^(D+1)| with its tail's factor
    for (std::size_t k = 0; k < count; ++k) {
      const double w = std::fabs(speed[k]), wr = w * radius;
      cut_sum += wr > (degree - 1) / 2.0
                     ? std::numeric_limits<double>::infinity()
                     : std::fabs(amplitude[k]) * std::pow(w, degree + 1) / (1 - wr / (degree - 1));
    }
    bool small = true;
    for (int j = 0; j < 3; ++j) {
      double power = 1;  // r^(D+1-j) / (D+1-j)!
      for (int m = 1; m <= degree + 1 - j; ++m) power *= radius / m;
      t.cut[static_cast<std::size_t>(j)] = 2 * cut_sum * power;
      small =
          small && t.cut[static_cast<std::size_t>(j)] <= eps * t.size[static_cast<std::size_t>(j)];
    }
    t.degree = degree;
    if (small || degree == turn_series_order) break;
  }
  t.power.assign(static_cast<std::size_t>(t.degree + 1) * t.count, 0);
  for (std::size_t k = 0; k < count; ++k) {
    double p = a[k];
    for (int n = 0; n <= t.degree; ++n) {
      t.power[static_cast<std::size_t>(n) * t.count + k] = p;
      p *= t.speed[k];
    }
  }
  return t;
}

void series_of_cosines(const CosineSeriesTerms& terms, double center, CurveSeries& series) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const int degree = terms.degree;
  const std::size_t rows = static_cast<std::size_t>(degree) + 1;
  // Sums of a w^n (cos x for even n, sin x for odd), lane by lane.
  std::array<std::array<double, 4>, turn_series_order + 1> sums{};
  for (std::size_t g = 0; g < terms.count; g += 4) {
    std::array<double, 4> c, s;
    cos_sin_of_four(&terms.speed[g], &terms.phase[g], center, c.data(), s.data());
    for (std::size_t n = 0; n < rows; ++n) {
      const double* p = &terms.power[n * terms.count + g];
      const std::array<double, 4>& trig = n % 2 == 0 ? c : s;
      for (std::size_t l = 0; l < 4; ++l) sums[n][l] += p[l] * trig[l];
    }
  }
  // The n-th derivative: a w^n cos(x + n pi / 2), so +cos, -sin, -cos, +sin by n mod 4.
  std::array<double, turn_series_order + 1> d{};
  for (std::size_t n = 0; n < rows; ++n) {
    const double sum = (sums[n][0] + sums[n][1]) + (sums[n][2] + sums[n][3]);
    d[n] = (n % 4 == 1 || n % 4 == 2) ? -sum : sum;
  }
  double factorial = 1;
  for (std::size_t n = 0; n < rows; ++n) {
    if (n > 0) factorial *= static_cast<double>(n);
    series.value[n] = d[n] / factorial;
    if (n + 1 < rows) series.rate[n] = d[n + 1] / factorial;
    if (n + 2 < rows) series.acceleration[n] = d[n + 2] / factorial;
  }
  // The rounding: the arguments speed t + phase here and in the direct sum at t (|t| <=
  // |center| + radius), each reduced into a turn and rounded a few times; the sines and
  // cosines (an ulp or so each); the sums, the series' and the direct sum's: a few ulps of
  // the sum of the terms' sizes for each term and each power. A wide margin over it all.
  const double reach = std::fabs(center) + terms.radius;
  const double sums_ulps = (static_cast<double>(terms.count) + 4 * degree + 8) * eps * terms.growth;
  constexpr double margin = 64;
  std::array<double, 3> error{};
  for (std::size_t j = 0; j < 3; ++j)
    error[j] = margin * (8 * eps * (reach * terms.speed_weight[j] + terms.phase_weight[j]) +
                         sums_ulps * terms.size[j]) +
               terms.cut[j];
  series.center = center;
  series.radius = terms.radius;
  series.degree = degree;
  series.value_error = error[0];
  series.rate_error = error[1];
  series.acceleration_error = error[2];
  series.jerk_bound = terms.speed_weight[2] * terms.growth;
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
      signs.find_rate_root(a_hours, b_hours);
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
