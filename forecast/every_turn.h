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

// The rate is sampled every `step_hours`; a step whose ends have rates of one sign holds two
// turns when the rate's own extremum inside it (where the acceleration passes through 0) has
// the other sign, and each turn is closed in on by bisection of the rate to within 1e-7 hour
// (a third of a millisecond). A step is short enough when the acceleration changes sign at
// most once in it: 0.1 hour holds for constituents up to 15 radians an hour (M12 turns at 3).
inline constexpr double turn_sampling_hours = 0.1;
// The curve at `count` times from `from_hours`, `step_hours` apart, into `samples`: a faster
// way to the same samples (within rounding) for the sampling grid, such as the rotation of
// yearly_samples_at_step. The turns themselves are always closed in on with `curve`.
using CurveGrid = std::function<void(double from_hours, double step_hours, std::size_t count,
                                     PredictionSample* samples)>;
std::vector<CurveTurn> every_turn(const CurveAt& curve, double from_hours, double to_hours,
                                  double step_hours = turn_sampling_hours,
                                  const CurveGrid& grid = nullptr);

// The times in [from_hours, to_hours) where the value passes through 0: between two
// neighbouring turns the curve is monotonic, so each such stretch holds at most one, found
// by bisection to within 1e-7 hour.
std::vector<double> every_zero_crossing(const CurveAt& curve, const std::vector<CurveTurn>& turns,
                                        double from_hours, double to_hours);
