// Every turning point and zero crossing of a curve, by sampling the rate and the
// acceleration and bisection.
#include "forecast/every_turn.h"

#include <algorithm>

namespace {

constexpr double resolution_hours = 1e-7;

int sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// The root of `f` in [lo, hi], whose ends have signs sign_lo and the other one (or 0).
template <class F>
double bisect(const F& f, double lo, double hi, int sign_lo) {
  while (hi - lo > resolution_hours) {
    const double middle = lo + (hi - lo) / 2;
    if (middle <= lo || middle >= hi) break;
    const int s = sign(f(middle));
    if (s == 0) return middle;
    if (s == sign_lo) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  return lo + (hi - lo) / 2;
}

}  // namespace

std::vector<CurveTurn> every_turn(const CurveAt& curve, double from_hours, double to_hours,
                                  double step_hours, const CurveGrid& grid) {
  std::vector<CurveTurn> turns;
  const auto rate = [&curve](double t) { return curve(t).tide_rate; };
  const auto acceleration = [&curve](double t) { return curve(t).tide_acceleration; };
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
      add(bisect(rate, a_hours, b_hours, sa), sa);
      last_sign = sb;
    } else if (sa != 0 && sa == sb && sign(a.tide_acceleration) == -sa &&
               sign(b.tide_acceleration) == sa) {
      // The rate moves towards 0 and back: its extremum inside the step decides.
      const double c_hours = bisect(acceleration, a_hours, b_hours, -sa);
      const double c_rate = rate(c_hours);
      if (sign(c_rate) == -sa) {
        add(bisect(rate, a_hours, c_hours, sa), sa);
        add(bisect(rate, c_hours, b_hours, -sa), -sa);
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
                                        double from_hours, double to_hours) {
  std::vector<double> ends{from_hours};
  for (const CurveTurn& t : turns)
    if (t.hours > from_hours && t.hours < to_hours) ends.push_back(t.hours);
  ends.push_back(to_hours);
  const auto value = [&curve](double t) { return curve(t).tide_value; };
  std::vector<double> crossings;
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
    const int s0 = sign(value(ends[i])), s1 = sign(value(ends[i + 1]));
    if (s0 != 0 && s1 != 0 && s0 != s1) {
      const double at = bisect(value, ends[i], ends[i + 1], s0);
      if (at >= from_hours && at < to_hours) crossings.push_back(at);
    }
  }
  return crossings;
}
