// What a graph of a curve shows, gathered from the curve and the sky: the curve at a fine
// step, its highs and lows (floods and ebbs) and slacks, the nights and the moon's phases.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphs/curve_source.h"
#include "graphs/graph_geometry.h"
#include "sky/altitude_crossings.h"

struct GraphRequest {
  std::string title;
  std::string credit;  // the station's source's credit line; empty for none
  std::string units;
  bool current = false;
  StationClock clock;
  double start_utc = 0;
  double end_utc = 0;
  std::optional<Observer> observer;  // nights and phases only with a position
  bool civil_twilight = false;       // nights from dusk to dawn, and the civil twilights
  std::vector<double> thresholds;
  std::vector<TimeSpan> windows;  // where a condition asked for holds, shaded
  std::string window_words;       // the condition, for the legend
  int width_px = 1000;
  int height_px = 420;
};

GraphInput graph_input(const CurveSource& curve, const GraphRequest& request);

// The nights of [start, end): the complement of the daylight spans.
std::vector<TimeSpan> night_spans(const Observer& observer, double start_utc, double end_utc,
                                  bool civil_twilight);
