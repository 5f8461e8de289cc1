// The windows of an interval in which a predicted value meets a condition: a level above or
// below a height, or a current's speed under a value; optionally only in daylight and only
// when long enough, each edge found as the extremes search finds a turning point.
#pragma once

#include <functional>
#include <vector>

#include "harmonic/constituent_factors.h"
#include "harmonic/tide_evaluation.h"

// The value of a curve at a time and its rate (units per hour), both of the value itself.
struct CurveSample {
  double value = 0;
  double rate = 0;
};
using ValueFunction = std::function<CurveSample(double hours)>;

enum class WindowCondition {
  above,        // value > threshold (a height in the station's units, datum included)
  below,        // value < threshold
  speed_under,  // |value| < threshold (a current's speed, flood or ebb)
};

struct WindowRule {
  WindowCondition condition = WindowCondition::above;
  double threshold = 0;
  double minimum_hours = 0;  // windows shorter than this (inside the interval) are left out
};

// A span of time in hours (daylight, for one), start before end.
struct HourSpan {
  double start_hours = 0;
  double end_hours = 0;
};

// One window: where the condition holds, clipped to the interval and to daylight when asked;
// clipped_start (clipped_end) when the interval's start (end) cuts it, the condition holding
// there already (still).
struct ValueWindow {
  double start_hours = 0;
  double end_hours = 0;
  bool clipped_start = false;
  bool clipped_end = false;
  // The start (end) is a daylight span's edge, the condition holding before (after) it:
  // sunrise or dawn (sunset or dusk) cut the window.
  bool daylight_start = false;
  bool daylight_end = false;
};

// Every window in [start, end), in time order. `turning_hours` are the curve's turning points
// in time order (those outside the interval are ignored): between two of them the value is
// monotonic, so each threshold is crossed there at most once; the crossing is bracketed and
// refined by Newton steps on the value with its rate, a step that would leave the bracket
// going to its middle, until a step is no larger than refinement_limit_hours. With
// `daylight`, only the parts of windows inside its spans are kept (a span's edge is not a
// clip of the interval but a daylight edge). The minimum duration applies to what is left.
std::vector<ValueWindow> find_value_windows(const ValueFunction& value_at,
                                            const std::vector<double>& turning_hours,
                                            double start_hours, double end_hours,
                                            const WindowRule& rule,
                                            const std::vector<HourSpan>* daylight = nullptr);

// The instants in (start, end) at which the curve crosses `level`, in time order, found and
// refined as the windows' edges are (the slacks of a current for level 0).
std::vector<double> find_level_crossings(const ValueFunction& value_at,
                                         const std::vector<double>& turning_hours,
                                         double start_hours, double end_hours, double level);

// The value and its rate of a station's predicted curve (for a hydraulic current, the rate
// of the signed square root, not of the sum under it).
CurveSample predicted_curve_sample(const PredictionTerms& terms, double hours);

// The rate of the curve of a sample at a station whose permanent current or mean level is
// `z0`: the sample's own rate, or where the curve is a signed root (a hydraulic current) the rate
// of the signed root sign(S) sqrt|S| + z0, which is S' / (2 sqrt|S|). It grows without
// bound as the sum S passes through 0 (where the value is z0, the slack when z0 is 0); at
// that instant itself the sum's rate is given.
double curve_rate(bool signed_root, double z0, const PredictionSample& sample);

// The windows of a station's predicted curve over [start, end), its turning points from the
// extremes search.
std::vector<ValueWindow> find_prediction_windows(const PredictionTerms& terms, double start_hours,
                                                 double end_hours, const WindowRule& rule,
                                                 const std::vector<HourSpan>* daylight = nullptr);
