// Every turning point of a predicted curve, also two turns inside one sampling step, and
// every place where the curve passes through 0.
//
// The rule of what is listed: every sign change of the rate is a turn and is listed, however
// small (a wiggle of 1e-6 units between two turns a minute apart is listed as a maximum and
// a minimum), as XTide lists them; a rate that touches 0 without changing sign (an
// inflection with a level tangent) is no turn. The world database's predictor drops turns
// under 1 cm instead; a reader who wants that can drop them from this list, while a turn
// left out here could never be put back.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "harmonic/tide_evaluation.h"

// The curve at any time (hours on any origin): value, rate per hour, acceleration per hour
// squared. The rate of a hydraulic current is that of the sum under its root, which turns
// where the current turns.
using CurveAt = std::function<PredictionSample(double hours)>;

struct CurveTurn {
  double hours = 0;
  PredictionSample sample;
  bool maximum = false;
};

// The curve's Taylor series about a time, a faster way to the signs of its rate,
// acceleration and value close to that time: the polynomials in h (hours from `center`,
// |h| <= `radius`) of the harmonic sum S under the curve, of its rate and of its
// acceleration, and bounds on how far each may be from what the curve itself gives there
// (the series' truncation and the rounding of both). Where a polynomial is within its bound
// of 0 the curve itself decides, so that a search by the series lands on the very doubles a
// search by the curve does.
inline constexpr int turn_series_order = 15;  // the greatest degree of the value's polynomial
struct CurveSeries {
  double center = 0, radius = -1;  // hours; a radius below 0: no series
  // The value's polynomial's degree; the rate's is one less, the acceleration's two less.
  int degree = 0;
  std::array<double, turn_series_order + 1> value{}, rate{}, acceleration{};  // of h^n
  double value_error = 0, rate_error = 0, acceleration_error = 0;
  // A bound on the acceleration polynomial's own rate within the radius.
  double jerk_bound = 0;
  // The curve's value is 0 where S is this (-z0; -z0 |z0| under a hydraulic current's root).
  double sum_at_zero_value = 0;
};
// The series of a curve about `center`, good within `radius` hours of it (or a radius below
// 0: none so wide).
using CurveSeriesAt = std::function<void(double center, double radius, CurveSeries& series)>;

// A harmonic sum S(t) = sum of amplitude cos(speed t + phase) (t in hours), made ready for
// its series about any center, good within `radius` hours: the least degree whose truncation
// lies below the rounding, each term's a w^n, and the parts of the bounds that are the same
// about every center.
struct CosineSeriesTerms {
  std::size_t count = 0;  // the terms, four at a time: the last ones padded with 0 amplitudes
  std::vector<double> speed, phase;
  std::vector<double> power;  // a w^n at [n * count + k], n from 0 to the degree
  double radius = 0;
  int degree = 0;
  // For the value, the rate and the acceleration (j = 0, 1, 2): sum |a w^(j+1)|, sum |a w^j|
  // (|phase| + 2), sum |a w^j|, and the truncation's bound.
  std::array<double, 3> speed_weight{}, phase_weight{}, size{}, cut{};
  double growth = 1;  // the greatest exp(|w| radius)
};
CosineSeriesTerms cosine_series_terms(const double* amplitude, const double* speed,
                                      const double* phase, std::size_t count, double radius);
// The series about `center`, with the bounds for a curve whose own sum computes the rate as
// -(amplitude speed) sin x and the acceleration as -(amplitude speed speed) cos x, x = speed
// t + phase, each sine and cosine within an ulp or so: one sine and cosine per term (by
// cos_sin_of, four terms at a time), then the powers.
void series_of_cosines(const CosineSeriesTerms& terms, double center, CurveSeries& series);

// The rate is sampled every `step_hours`; a step whose ends have rates of one sign holds two
// turns when the rate's own extremum inside it (where the acceleration passes through 0) has
// the other sign, and each turn is closed in on by bisection of the rate to within 1e-7 hour
// (a third of a millisecond). A step is short enough when the acceleration changes sign at
// most once in it: 0.1 hour holds for constituents up to 15 radians an hour (M12 turns at 3).
inline constexpr double turn_sampling_hours = 0.1;
// The curve's rates and accelerations at `count` times from `from_hours`, `step_hours`
// apart, into `samples` (their values are not used and may be left as they are): a faster
// way to the same samples (within rounding) for the sampling grid, such as the rotation of
// each constituent's phasor from one time to the next.
using CurveGrid = std::function<void(double from_hours, double step_hours, std::size_t count,
                                     PredictionSample* samples)>;
// The radius a series needs for the search: half a sampling step, and a little to spare.
inline constexpr double turn_series_radius = turn_sampling_hours / 2 * (1 + 1e-6);
// With `series`, the bisection's signs are read from the curve's series about each step's
// middle, and the curve itself is asked only where a polynomial is too close to 0 to tell
// (and for each turn's sample): the same turns at the same doubles as without it.
std::vector<CurveTurn> every_turn(const CurveAt& curve, double from_hours, double to_hours,
                                  double step_hours = turn_sampling_hours,
                                  const CurveGrid& grid = nullptr,
                                  const CurveSeriesAt& series = nullptr);

// The times in [from_hours, to_hours) where the value passes through 0: between two
// neighbouring turns the curve is monotonic, so each such stretch holds at most one, found
// by bisection to within 1e-7 hour (the last steps by `series`, as every_turn uses it).
std::vector<double> every_zero_crossing(const CurveAt& curve, const std::vector<CurveTurn>& turns,
                                        double from_hours, double to_hours,
                                        const CurveSeriesAt& series = nullptr);
