// A curve to draw: its value at any instant and its marked events (highs and lows, floods,
// ebbs and slacks) over a span, whatever predicts it.
#pragma once

#include <functional>
#include <vector>

#include "harmonic/constituent_factors.h"

enum class CurveEventKind { high, low, flood, ebb, slack };

struct CurveEvent {
  double utc_seconds;
  double value;
  CurveEventKind kind;
};

struct CurveSource {
  std::function<double(double utc_seconds)> value_at;
  std::vector<CurveEvent> events;  // in time order
};

// True for a high water or a flood (the marks drawn above their curve).
inline bool is_maximum(CurveEventKind kind) {
  return kind == CurveEventKind::high || kind == CurveEventKind::flood;
}

// A station's predicted curve from its terms, whose hours count from `hour0_utc`: the value,
// the extremes of [start, end) (at a current station the floods and ebbs, the weak turns
// within them left out) and a current's slacks.
CurveSource prediction_curve_source(const PredictionTerms& terms, double hour0_utc,
                                    double start_utc, double end_utc, bool current);
