// The geometry of a tide or current graph: where on a picture of a given size the curve,
// the highs and lows with their labels, the night and twilight bands, the windows, the moon's
// phases, the datum's zero, the thresholds, the axes and the legend go, every text placed
// whole inside the picture and clear of every other. The SVG and the PNG are both drawn
// from it.
#pragma once

#include <string>
#include <vector>

#include "graphs/clock_text.h"
#include "graphs/text_width.h"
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
  std::vector<double> slacks_utc;   // a current's zero crossings
  std::vector<TimeSpan> nights;     // from sunset to sunrise (or dusk to dawn)
  bool civil_twilight = false;      // nights from dusk to dawn, the twilights beside them
  std::vector<TimeSpan> twilights;  // sunset to dusk and dawn to sunrise, when asked for
  std::vector<TimeSpan> windows;    // where a condition asked for holds
  std::string window_words;         // the condition: "height above 8.00 ft, in daylight"
  std::vector<MoonPhaseEvent> phases;
  std::vector<double> thresholds;  // levels drawn across (a window's height or speeds)
  // Further curves drawn under the first, each named in a legend (an analysis' readings
  // and residual); a prediction's graph has none.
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

// A line of text: its words, where its baseline's anchor is and how it is set. A text that
// could not be placed clear of the others has no words and is not drawn.
struct GraphText {
  std::string text;
  double x = 0, y = 0;  // the anchor, on the baseline
  double anchor = 0;    // 0 at its start, 0.5 its middle, 1 its end
  double size = 11;     // font size, pixels
  bool bold = false;
};

// The box a text covers (none for a text not drawn: a zero box at its anchor).
TextBox box_of(const GraphText& t);

// A mark of an extreme or a slack: the dot and its label.
struct GraphMark {
  MarkKind kind;
  double utc_seconds, value;
  double x, y;      // the dot's centre
  GraphText label;  // "05:12 8.9 ft" (a slack: "07:40")
};

struct GraphLine {
  std::string css_class;  // "zero", "threshold"
  double value;
  double y;
  GraphText label;
};

struct GraphTick {
  double position;  // x for the time axis, y for the value axis
  double at;        // the UTC instant or the value
  GraphText label;  // a time axis' hour, or a value
  bool major;       // a day's start on the time axis
};

struct GraphBand {
  double start_utc, end_utc;
  double x0, x1;
};

struct GraphPhase {
  MoonPhase phase;
  double utc_seconds;
  double x, y;  // the symbol's centre, above the plot
  GraphText label;
};

// A day's name under the time axis, in the middle of the day's part of the plot.
struct GraphDay {
  double start_utc;  // the day's 00:00 (or the plot's start)
  GraphText label;   // "Mon 10 Jun", shorter where days are narrow
};

// An entry of the legend: its swatch at (x, y) (the swatch's left end, on the text's middle
// line) and its words.
struct GraphLegendItem {
  std::string kind;  // "high", "low", "flood", "ebb", "slack", "night", "twilight",
                     // "threshold", "window"
  double x, y;
  GraphText label;
};

struct GraphGeometry {
  double width = 0, height = 0;
  double left = 0, top = 0, right = 0, bottom = 0;                   // the plot area
  double start_utc = 0, end_utc = 0, low_value = 0, high_value = 0;  // its edges' meaning
  GraphText title;
  GraphText credit;       // along the foot, left of (or under) the clock's caption
  GraphText units_label;  // the value axis' caption
  GraphText time_label;   // the time axis' caption: the clock ("PST, America/Los_Angeles")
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
  std::vector<GraphDay> days;
  std::vector<GraphBand> nights, twilights, windows;
  std::vector<GraphPhase> phases;
  std::vector<GraphLegendItem> legend;
};

// Every text the graph draws, in drawing order.
std::vector<const GraphText*> graph_texts(const GraphGeometry& g);

GraphGeometry graph_geometry(const GraphInput& input);

// The picture's x of an instant and y of a value.
double x_of(const GraphGeometry& g, double utc_seconds);
double y_of(const GraphGeometry& g, double value);

// A value with one decimal ("8.9", "-1.2"), the one number text of the graphs.
std::string value_text(double value);

// The moon phase's words: "new moon", "first quarter", "full moon", "last quarter".
std::string phase_words(MoonPhase phase);
