// What a graph of a station's prediction shows, gathered from the prediction core and the sky:
// the curve at a fine step, the highs and lows (floods and ebbs), the slacks, the nights and
// the moon's phases.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphs/graph_geometry.h"
#include "harmonic/constituent_factors.h"
#include "sky/altitude_crossings.h"

struct PredictionGraphRequest {
  std::string title;
  std::string units;
  bool current = false;
  StationClock clock;
  double hour0_utc = 0;  // the UTC instant of hour 0 of the prediction's hours
  double start_hours = 0;
  double end_hours = 24;
  std::optional<Observer> observer;  // nights and phases only with a position
  bool civil_twilight = false;       // nights from dusk to dawn instead of sunset to sunrise
  std::vector<double> thresholds;
  int width_px = 1000;
  int height_px = 420;
};

GraphInput prediction_graph_input(const PredictionTerms& terms,
                                  const PredictionGraphRequest& request);

// The nights of [start, end): the complement of the daylight spans.
std::vector<TimeSpan> night_spans(const Observer& observer, double start_utc, double end_utc,
                                  bool civil_twilight);
