#include "analysis/tidal_low_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The readings on a grid at the sampling step: the sum and the count of each point (a
// point holds at most one reading; with uneven times, the nearest grid point).
struct Grid {
  double first = 0, step = 1;
  std::vector<double> value;
  std::vector<double> weight;   // 1 filled, 0 empty
  std::vector<std::size_t> at;  // each reading's point
};

Grid make_grid(const std::vector<double>& times, const std::vector<double>& values,
               double step_seconds) {
  Grid grid;
  grid.first = times.empty() ? 0.0 : times.front();
  const double span = times.empty() ? 0.0 : times.back() - grid.first;
  // A grid of at most 2^22 points: a record with a long gap is binned coarser.
  grid.step = std::max(step_seconds, span / 4194304.0);
  if (grid.step <= 0) grid.step = 1;
  const auto points = static_cast<std::size_t>(std::llround(span / grid.step)) + 1;
  grid.value.assign(points, 0.0);
  grid.weight.assign(points, 0.0);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto k = std::min(
        static_cast<std::size_t>(std::llround((times[i] - grid.first) / grid.step)), points - 1);
    grid.at.push_back(k);
    if (grid.weight[k] == 0) {
      grid.value[k] = values[i];
      grid.weight[k] = 1;
    }
  }
  return grid;
}

// A running mean over `width` points of the filled ones, in place; an even width is
// centred half a point early or late by `late`, so that two even passes cancel.
void running_pass(std::vector<double>& value, std::vector<double>& weight, std::size_t width,
                  bool late) {
  const std::size_t n = value.size();
  if (width <= 1 || n == 0) return;
  // Window of point k: [k - before, k + width - 1 - before].
  const std::size_t before = late ? (width - 1) / 2 : width / 2;
  std::vector<double> sum(n + 1, 0.0), count(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    sum[k + 1] = sum[k] + value[k] * weight[k];
    count[k + 1] = count[k] + weight[k];
  }
  std::vector<double> out(n, 0.0), filled(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = k >= before ? k - before : 0;
    const std::size_t to = std::min(n, k + width - before);
    const double c = count[to] - count[from];
    if (c > 0) {
      out[k] = (sum[to] - sum[from]) / c;
      filled[k] = 1;
    }
  }
  value.swap(out);
  weight.swap(filled);
}

std::vector<double> read_back(const Grid& grid, const std::vector<double>& value) {
  std::vector<double> out;
  out.reserve(grid.at.size());
  for (std::size_t k : grid.at) out.push_back(value[k]);
  return out;
}

std::size_t points_in(double hours, double step_seconds) {
  return std::max<std::size_t>(
      1, static_cast<std::size_t>(std::llround(hours * 3600.0 / step_seconds)));
}

}  // namespace

std::vector<double> godin_low_pass(const std::vector<double>& times,
                                   const std::vector<double>& values, double step_seconds) {
  Grid grid = make_grid(times, values, step_seconds);
  running_pass(grid.value, grid.weight, points_in(24, grid.step), false);
  running_pass(grid.value, grid.weight, points_in(24, grid.step), true);
  running_pass(grid.value, grid.weight, points_in(25, grid.step), false);
  return read_back(grid, grid.value);
}

std::vector<double> running_mean(const std::vector<double>& times,
                                 const std::vector<double>& values, double step_seconds,
                                 double span_hours) {
  Grid grid = make_grid(times, values, step_seconds);
  running_pass(grid.value, grid.weight, points_in(span_hours, grid.step), false);
  return read_back(grid, grid.value);
}
