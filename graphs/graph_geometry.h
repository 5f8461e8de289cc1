// The geometry of a tide or current graph: where on a picture of a given size the curve,
// the highs and lows with their labels, the night bands, the moon's phases, the datum's zero,
// the thresholds and the axes go. The SVG and the PNG are both drawn from it.
#pragma once

#include <string>
#include <vector>

#include "graphs/clock_text.h"
#include "sky/moon_phases.h"
#include "sky/sun_moon_events.h"

// What a graph shows, in UTC instants and station units.
struct GraphInput {
  std::string title;     // the station and the datum
  std::string credit;    // the line the station's source asks for; empty for none
  std::string units;     // "ft", "m", "kn", "m/s"
  bool current = false;  // flood above zero, ebb below, slacks marked
  StationClock clock;    // the hours and dates of the axis and the labels
  double start_utc = 0;
  double end_utc = 0;
  struct Point {
    double utc_seconds;
    double value;
  };
  std::vector<Point> series;  // the curve at a fine step, in time order
  struct Extreme {
    double utc_seconds;
    double value;
    bool maximum;  // a high water (a flood's strongest); else a low (an ebb's strongest)
  };
  std::vector<Extreme> extremes;
  std::vector<double> slacks_utc;  // a current's zero crossings
  std::vector<TimeSpan> nights;    // from sunset to sunrise (or dusk to dawn)
  std::vector<MoonPhaseEvent> phases;
  std::vector<double> thresholds;  // levels drawn across (a window's height or speeds)
  // Further curves drawn under the first, each named in a legend (an analysis' readings
  // and residual); a prediction's graph has none, and then no legend.
  struct Overlay {
    std::string css_class;  // "readings", "residual"
    std::string label;
    std::vector<Point> points;
  };
  std::vector<Overlay> overlays;
  std::string series_label;  // the first curve's name in the legend
  int width_px = 1000;
  int height_px = 420;
};

enum class MarkKind { high, low, flood, ebb, slack };

// A mark of an extreme or a slack: the dot and its label.
struct GraphMark {
  MarkKind kind;
  double utc_seconds, value;
  double x, y;              // the dot's centre
  std::string label;        // "05:12 8.9 ft" (a slack: "slack 07:40")
  double label_x, label_y;  // the label's anchor (its middle, on the baseline)
};

struct GraphLine {
  std::string css_class;  // "zero", "threshold"
  double value;
  double y;
  std::string label;
};

struct GraphTick {
  double position;  // x for the time axis, y for the value axis
  double at;        // the UTC instant or the value
  std::string label;
  bool major;  // a day's start on the time axis
};

struct GraphBand {
  double start_utc, end_utc;
  double x0, x1;
};

struct GraphPhase {
  MoonPhase phase;
  double utc_seconds;
  double x, y;  // the symbol's centre, above the plot
  std::string label;
};

struct GraphGeometry {
  double width = 0, height = 0;
  double left = 0, top = 0, right = 0, bottom = 0;                   // the plot area
  double start_utc = 0, end_utc = 0, low_value = 0, high_value = 0;  // its edges' meaning
  std::string title;
  std::string credit;       // drawn along the foot, left of the clock's caption
  std::string units_label;  // the value axis' caption
  std::string time_label;   // the time axis' caption (the clock)
  bool current = false;
  std::vector<std::pair<double, double>> curve;  // pixel points
  struct OverlayCurve {
    std::string css_class, label;
    std::vector<std::pair<double, double>> points;
  };
  std::vector<OverlayCurve> overlays;  // drawn before the curve
  std::string curve_label;             // the curve's legend label, with overlays only
  std::vector<GraphMark> marks;
  std::vector<GraphLine> lines;
  std::vector<GraphTick> time_ticks, value_ticks;
  std::vector<GraphBand> nights;
  std::vector<GraphPhase> phases;
};

GraphGeometry graph_geometry(const GraphInput& input);

// The picture's x of an instant and y of a value.
double x_of(const GraphGeometry& g, double utc_seconds);
double y_of(const GraphGeometry& g, double value);

// A value with one decimal ("8.9", "-1.2"), the one number text of the graphs.
std::string value_text(double value);

// The moon phase's words: "new moon", "first quarter", "full moon", "last quarter".
std::string phase_words(MoonPhase phase);
