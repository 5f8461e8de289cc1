// The graphs read back from their SVG with a real XML parser: the curve against the
// prediction computed afresh, every high and low (flood and ebb, slack) found by a scan of
// the curve marked and labelled, the night bands against the sun's events, the moon's phases
// and the threshold; and the PNG drawn from the same geometry checked at a few pixels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "graph_test_support.h"
#include "graphs/png_graph.h"
#include "graphs/prediction_graph.h"
#include "graphs/svg_graph.h"
#include "harmonic/tide_evaluation.h"

namespace {

// Each row is one test parameter. start_day_number and start_unix_day must name the same midnight:
// in both rows they differ by 2440587.5, the Julian date of 1970-01-01 00:00. The first dates the
// harmonic terms and the second the graph's UTC axis, so changing one alone shifts the expected
// curve against the drawn one.
struct GraphCase {
  const char* name;
  const char* file;
  bool current;
  double start_day_number;  // 00:00 local standard time of the first day
  double start_unix_day;    // the same day as days since 1970-01-01
  double days;
  double clock_hours;
  Observer observer;
  std::vector<double> thresholds;
  const char* units;
};

// The order matters: the current-only suite takes graph_cases[1]. Each interval must also hold
// exactly one moon phase, because the phase test asserts a single one.
const GraphCase graph_cases[] = {
    // 2024-06-05: the new moon of June 6 falls inside.
    {"Seattle tide", "SEATTLE.TID", false, 2460466.5, 19879, 3, -8, {47.6, -122.34}, {8.0}, "ft"},
    // 2024-06-13: the first quarter of June 14 falls inside.
    {"San Diego current",
     "SANDIEGO.CUR",
     true,
     2460474.5,
     19887,
     2,
     -8,
     {32.7, -117.2},
     {0.5, -0.5},
     "kn"},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// GraphCase. Failure messages then show the station's name instead of a dump of bytes.
void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

// A linear map fitted to (at, position) pairs by least squares.
struct LinearMap {
  double slope = 0, intercept = 0, worst_residual = 0;
  double operator()(double at) const { return slope * at + intercept; }
  // Needs a slope other than zero. A negative slope is fine, and y_map has one, since larger
  // values are drawn at smaller y.
  double inverse(double position) const { return (position - intercept) / slope; }
};
// Solves the normal equations for y = slope * x + intercept. Points (0,10), (1,20), (2,30) give
// sums 3, 60, 5 and 80, so the slope is (240 - 180) / (15 - 9) = 10 and the intercept (60 - 30) /
// 3 = 10. At least two different x values are needed, or the divisor is zero.
LinearMap fit(const std::vector<std::pair<double, double>>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(points.size());
  for (const auto& [x, y] : points) {
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  LinearMap m;
  m.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  m.intercept = (sy - m.slope * sx) / n;
  // The worst miss shows both that the ticks are evenly scaled and that the fit kept enough
  // digits, which is not a given with x near 1.7e9 seconds.
  for (const auto& [x, y] : points)
    m.worst_residual = std::max(m.worst_residual, std::fabs(m(x) - y));
  return m;
}

// The time is a whole scan minute, not a refined extremum, so comparisons against it need a
// tolerance of about a minute.
struct ScannedTurn {
  double utc;
  double value;
  bool maximum;
};

// Draws one graph per case and parses it back. Tests read positions from the parsed SVG and
// compare them with values recomputed from the terms, converted to pixels by the two maps fitted
// to the drawn ticks.
class GraphSvg : public testing::TestWithParam<GraphCase> {
 protected:
  // The steps depend on each other: terms, geometry, SVG text, parsed document, then the maps. A
  // failed ASSERT here keeps the test body from running with unusable maps.
  void SetUp() override {
    const GraphCase& c = GetParam();
    terms = example_station_terms(c.file, c.start_day_number, c.days);
    // Local midnight in UTC: for the first case 19879 * 86400 + 8 * 3600 = 1717574400, which is
    // 08:00 UTC. A clock west of Greenwich has negative hours, so subtracting moves the instant
    // later.
    hour0_utc = c.start_unix_day * 86400.0 - c.clock_hours * 3600.0;
    GraphRequest r;
    r.title = std::string(c.name) + " (test)";
    r.units = c.units;
    r.current = c.current;
    r.clock = {c.clock_hours * 3600.0, clock_name_of_offset(c.clock_hours * 3600.0), {}, {}};
    r.start_utc = hour0_utc;
    r.end_utc = hour0_utc + c.days * 86400.0;
    r.observer = c.observer;
    r.thresholds = c.thresholds;
    const CurveSource curve =
        prediction_curve_source(terms, hour0_utc, r.start_utc, r.end_utc, c.current);
    geometry = graph_geometry(graph_input(curve, r));
    svg = svg_document(geometry);
    doc.emplace(svg);
    std::vector<std::pair<double, double>> time_points, value_points;
    // The maps come from the page itself: each tick carries its true time or value as a data
    // attribute beside its drawn coordinate.
    for (auto* n : doc->nodes("//s:line[contains(@class,'time-tick')]")) {
      time_points.emplace_back(ParsedDocument::number(n, "data-utc"),
                               ParsedDocument::number(n, "x1"));
    }
    for (auto* n : doc->nodes("//s:line[@class='value-tick']")) {
      value_points.emplace_back(ParsedDocument::number(n, "data-value"),
                                ParsedDocument::number(n, "y1"));
    }
    // Two points would fit a line exactly, so more are required for the residual checks below to
    // mean anything.
    ASSERT_GE(time_points.size(), 4u);
    ASSERT_GE(value_points.size(), 3u);
    x_map = fit(time_points);
    y_map = fit(value_points);
    ASSERT_LT(x_map.worst_residual, 0.01);
    ASSERT_LT(y_map.worst_residual, 0.01);
  }

  // The terms count hours from hour0_utc, so an instant 5400 seconds after it is evaluated at 1.5.
  double value_at_utc(double utc) const {
    return evaluate_tide(terms, (utc - hour0_utc) / 3600.0).tide_value;
  }

  // The turns of the curve on a one-minute scan; for a current, the floods and ebbs only.
  std::vector<ScannedTurn> scanned_turns() const {
    // Slides a window of three samples a, b, c along the curve, with b at time t. One comparison
    // is strict and the other is not, so a flat top is counted once: in 1, 2, 2, 1 the first 2
    // qualifies and the second does not.
    std::vector<ScannedTurn> turns;
    const double end = hour0_utc + GetParam().days * 86400.0;
    double a = value_at_utc(hour0_utc), b = value_at_utc(hour0_utc + 60);
    for (double t = hour0_utc + 60; t + 60 < end; t += 60) {
      const double c = value_at_utc(t + 60);
      const bool maximum = b > a && b >= c;
      const bool minimum = b < a && b <= c;
      // On a current, a maximum below zero is just a weaker ebb and a minimum above zero a weaker
      // flood, so neither counts as a turn.
      if ((maximum || minimum) && (!GetParam().current || (maximum ? b > 0 : b < 0))) {
        turns.push_back({t, b, maximum});
      }
      a = b;
      b = c;
    }
    return turns;
  }

  PredictionTerms terms;
  double hour0_utc = 0;
  GraphGeometry geometry;
  std::string svg;
  std::optional<ParsedDocument> doc;
  LinearMap x_map, y_map;
};

TEST_P(GraphSvg, CurvePointsLieOnThePredictionWithinAPixel) {
  const auto curves = doc->nodes("//s:polyline[@class='curve']");
  ASSERT_EQ(curves.size(), 1u);
  std::string points = ParsedDocument::attribute(curves[0], "points");
  std::size_t count = 0;
  double first_x = 0, last_x = 0;
  for (std::size_t pos = 0; pos < points.size();) {
    double x = 0, y = 0;
    int used = 0;
    // %n stores the number of characters consumed, which advances pos, and does not add to the
    // return value, hence 2.
    ASSERT_EQ(std::sscanf(points.c_str() + pos, "%lf,%lf%n", &x, &y, &used), 2);
    pos += static_cast<std::size_t>(used);
    while (pos < points.size() && points[pos] == ' ') ++pos;
    // Goes back from the drawn x to a time, evaluates the tide there and maps the value to the y
    // it should have.
    const double want_y = y_map(value_at_utc(x_map.inverse(x)));
    ASSERT_NEAR(y, want_y, 1.0) << "point " << count << " at x " << x;
    if (count == 0) first_x = x;
    last_x = x;
    ++count;
  }
  EXPECT_GE(count, 2000u);  // fine enough to look smooth at 1000 pixels
  const auto frame = doc->nodes("//s:rect[@class='frame']");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_NEAR(first_x, ParsedDocument::number(frame[0], "x"), 0.01);
  EXPECT_NEAR(last_x,
              ParsedDocument::number(frame[0], "x") + ParsedDocument::number(frame[0], "width"),
              0.01);
}

TEST_P(GraphSvg, EveryHighAndLowHasItsMarkAndLabel) {
  const GraphCase& c = GetParam();
  const auto turns = scanned_turns();
  ASSERT_GE(turns.size(), 5u);
  const char* max_kind = c.current ? "flood" : "high";
  const char* min_kind = c.current ? "ebb" : "low";
  const auto marks = doc->nodes(std::string("//s:circle[@data-kind='") + max_kind +
                                "' or @data-kind='" + min_kind + "']");
  // Equal counts make the indexing below valid; marks and turns are then paired by position, so
  // the marks must appear in time order.
  ASSERT_EQ(marks.size(), turns.size());
  const StationClock clock{c.clock_hours * 3600.0, "", {}, {}};
  for (std::size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE(i);
    xmlNodePtr m = marks[i];
    EXPECT_EQ(ParsedDocument::attribute(m, "data-kind"), turns[i].maximum ? max_kind : min_kind);
    const double utc = ParsedDocument::number(m, "data-utc");
    // The true turn lies within a minute of the scanned one; the rest of the 90 seconds is margin.
    EXPECT_NEAR(utc, turns[i].utc, 90.0);
    EXPECT_NEAR(ParsedDocument::number(m, "cx"), x_map(turns[i].utc), 1.0);
    EXPECT_NEAR(ParsedDocument::number(m, "cy"), y_map(turns[i].value), 1.0);
    // Its label: the time on the station's clock, the value with one decimal, the units.
    const auto labels = doc->nodes("//s:text[contains(@class,'mark-label') and @data-utc='" +
                                   ParsedDocument::attribute(m, "data-utc") + "']");
    ASSERT_EQ(labels.size(), 1u);
    const std::string label = ParsedDocument::text(labels[0]);
    int hh = 0, mm = 0;
    double value = 0;
    char units[8] = {};
    // The width 7 leaves room in units for the terminating zero.
    ASSERT_EQ(std::sscanf(label.c_str(), "%d:%d %lf %7s", &hh, &mm, &value, units), 4) << label;
    const ClockTime want = clock_time(clock, turns[i].utc);
    const int minutes_apart = std::abs((hh * 60 + mm) - (want.hour * 60 + want.minute));
    // Times of day wrap at midnight: 23:59 and 00:01 differ by 1438 minutes here but are two
    // minutes apart.
    EXPECT_TRUE(minutes_apart <= 2 || minutes_apart >= 1438) << label;
    // Rounding to one decimal can move the value by 0.05; the extra 0.001 covers the gap between
    // the scanned and the exact turn.
    EXPECT_NEAR(value, turns[i].value, 0.051) << label;
    EXPECT_STREQ(units, c.units);
  }
}

// The same checks apply to every graph; these to the graphs of current stations only.
class CurrentGraphSvg : public GraphSvg {};

TEST_P(CurrentGraphSvg, ShowsFloodAboveAndEbbBelowZeroWithTheSlacks) {
  const GraphCase& c = GetParam();
  const auto zero = doc->nodes("//s:line[@class='zero']");
  ASSERT_EQ(zero.size(), 1u);
  const double zero_y = ParsedDocument::number(zero[0], "y1");
  EXPECT_NEAR(zero_y, y_map(0.0), 0.01);
  for (auto* m : doc->nodes("//s:circle[@data-kind='flood']"))
    EXPECT_LT(ParsedDocument::number(m, "cy"), zero_y);
  for (auto* m : doc->nodes("//s:circle[@data-kind='ebb']"))
    EXPECT_GT(ParsedDocument::number(m, "cy"), zero_y);
  // The slacks: the sign changes of a one-minute scan.
  std::vector<double> want;
  const double end = hour0_utc + c.days * 86400.0;
  double before = value_at_utc(hour0_utc);
  for (double t = hour0_utc + 60; t < end; t += 60) {
    const double now = value_at_utc(t);
    // Zero counts as not negative, so a sample of exactly zero yields one crossing, not two. The
    // crossing is taken at the middle of its minute, t - 30.
    if ((before < 0) != (now < 0)) want.push_back(t - 30);
    before = now;
  }
  const auto slacks = doc->nodes("//s:circle[@data-kind='slack']");
  ASSERT_EQ(slacks.size(), want.size());
  ASSERT_GE(want.size(), 4u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(ParsedDocument::number(slacks[i], "data-utc"), want[i], 60.0) << i;
    EXPECT_NEAR(ParsedDocument::number(slacks[i], "cy"), zero_y, 0.01) << i;
  }
}

TEST_P(GraphSvg, NightBandsMatchTheSunsEvents) {
  const GraphCase& c = GetParam();
  const double end = hour0_utc + c.days * 86400.0;
  std::vector<TimeSpan> want;
  // A sunrise closes the open night and a sunset opens the next one.
  double night_from = hour0_utc;  // the interval starts at local midnight, in the night
  for (const auto& e : sky_events(c.observer, hour0_utc, end)) {
    if (e.kind == SkyEventKind::sunrise) want.push_back({night_from, e.utc_seconds});
    if (e.kind == SkyEventKind::sunset) night_from = e.utc_seconds;
  }
  // The interval also ends at local midnight, so the last night is still open. Three days with one
  // sunrise each therefore give four bands.
  want.push_back({night_from, end});
  const auto bands = doc->nodes("//s:rect[@class='night']");
  ASSERT_EQ(bands.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(ParsedDocument::number(bands[i], "data-start-utc"), want[i].start_utc, 1.0);
    EXPECT_NEAR(ParsedDocument::number(bands[i], "data-end-utc"), want[i].end_utc, 1.0);
    const double x = ParsedDocument::number(bands[i], "x");
    EXPECT_NEAR(x, x_map(want[i].start_utc), 1.0);
    EXPECT_NEAR(x + ParsedDocument::number(bands[i], "width"), x_map(want[i].end_utc), 1.0);
  }
}

TEST_P(GraphSvg, MoonPhasesThresholdsAndTitleAreDrawn) {
  const GraphCase& c = GetParam();
  const auto phases = moon_phases(hour0_utc, hour0_utc + c.days * 86400.0);
  ASSERT_EQ(phases.size(), 1u);
  const auto marks = doc->nodes("//s:circle[contains(@class,'phase')]");
  ASSERT_EQ(marks.size(), 1u);
  std::string words = phase_words(phases[0].phase);
  EXPECT_NEAR(ParsedDocument::number(marks[0], "cx"), x_map(phases[0].utc_seconds), 1.0);
  const auto labels = doc->nodes("//s:text[@class='phase-label']");
  ASSERT_EQ(labels.size(), 1u);
  // rfind with position 0 tests for a prefix; the label may continue after the phase's words.
  EXPECT_EQ(ParsedDocument::text(labels[0]).rfind(words, 0), 0u) << ParsedDocument::text(labels[0]);

  const auto lines = doc->nodes("//s:line[@class='threshold']");
  ASSERT_EQ(lines.size(), c.thresholds.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(ParsedDocument::number(lines[i], "data-value"), c.thresholds[i]);
    EXPECT_NEAR(ParsedDocument::number(lines[i], "y1"), y_map(c.thresholds[i]), 0.01);
  }
  const auto titles = doc->nodes("//s:text[@class='title']");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(ParsedDocument::text(titles[0]), std::string(c.name) + " (test)");
  EXPECT_EQ(ParsedDocument::text(doc->nodes("//s:text[@class='units-label']").at(0)), c.units);
}

// The PNG, drawn from the same geometry: the curve's colour on curve points, the night's
// colour inside a night band and white in the day, both well away from anything drawn.
TEST_P(GraphSvg, PngPixelsShowTheCurveAndTheNights) {
  // The process id keeps test processes running at the same time from overwriting each other's
  // image.
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmar_graph_" + std::to_string(::getpid()) + ".png");
  std::string error;
  std::string png;
  ASSERT_TRUE(png_graph(geometry, png, error)) << error;
  std::ofstream(path, std::ios::binary) << png;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  // The surface already holds the decoded pixels, so the file can go before the assertions that
  // might leave the test early.
  std::filesystem::remove(path);
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(image), 1000);
  // Cairo asks for a flush before the pixel memory is read directly.
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto rgb = [&](double x, double y) {
    const unsigned char* p = data + static_cast<int>(y) * stride + static_cast<int>(x) * 4;
    // Cairo keeps a pixel as a 32-bit word with blue in the lowest byte, so on a little-endian
    // machine red is p[2]. Geometry coordinates serve directly as pixel indices.
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  // Curve points far from marks and labels.
  int curve_checked = 0;
  for (std::size_t i = 100; i < geometry.curve.size(); i += 97) {
    const auto [x, y] = geometry.curve[i];
    bool near_mark = false;
    for (const auto& m : geometry.marks) near_mark = near_mark || std::fabs(m.x - x) < 15;
    if (near_mark) continue;
    const auto c = rgb(std::floor(x), std::floor(y));
    // Blue must exceed red by more than 60. White gives 0 and the night colour 236 - 216 = 20, so
    // neither background passes, while a softened edge of the curve still can.
    EXPECT_GT(c[2], c[0] + 60) << "curve at " << x << "," << y;
    ++curve_checked;
  }
  // Points near marks are skipped, so this keeps the loop from passing without having checked
  // enough.
  EXPECT_GE(curve_checked, 5);
  // A pixel in the middle of each full night band (and one in the middle of each day), at a
  // height that is far from the curve, the grid and the lines.
  const auto clear_y = [&](double x) -> std::optional<double> {
    const double curve_y = y_map(value_at_utc(x_map.inverse(x)));
    // Walks down the column in steps of 3 pixels to the first y clear of everything drawn; a
    // column with none gives nullopt and is skipped by the caller.
    for (double y = geometry.top + 30; y < geometry.bottom - 10; y += 3) {
      bool clear = std::fabs(y - curve_y) > 15;
      for (const auto& t : geometry.value_ticks) clear = clear && std::fabs(y - t.position) > 4;
      for (const auto& l : geometry.lines) clear = clear && std::fabs(y - l.y) > 16;
      for (const auto& m : geometry.marks)
        clear = clear && (std::fabs(m.x - x) > 60 || std::fabs(m.y - y) > 30);
      if (clear) return y;
    }
    return std::nullopt;
  };
  int bands_checked = 0;
  // The last band is left out because the day's midpoint needs the start of the following night.
  for (std::size_t i = 0; i + 1 < geometry.nights.size(); ++i) {
    const auto& n = geometry.nights[i];
    for (double x : {0.5 * (n.x0 + n.x1), 0.5 * (n.x1 + geometry.nights[i + 1].x0)}) {
      const bool night = x < n.x1;
      const auto y = clear_y(x);
      if (!y) continue;
      const auto c = rgb(x, *y);
      const std::array<int, 3> want =
          night ? std::array<int, 3>{216, 222, 236} : std::array<int, 3>{255, 255, 255};
      // Exact equality works because these points lie inside flat fills, away from blended edges.
      EXPECT_EQ(c, want) << (night ? "night" : "day") << " at " << x << "," << *y;
      ++bands_checked;
    }
  }
  EXPECT_GE(bands_checked, 2);
  cairo_surface_destroy(image);
}

std::string case_name(const testing::TestParamInfo<GraphCase>& info) {
  std::string name = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names: "Seattle tide" becomes
  // Seattle_tide. The cast matters because isalnum is undefined for negative char values.
  for (auto& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Stations, GraphSvg, testing::ValuesIn(graph_cases), case_name);
// The derived fixture is a suite of its own, so the GraphSvg tests are not repeated here. The
// parameter must be a current station, since the test looks for a zero line, floods, ebbs and
// slacks.
INSTANTIATE_TEST_SUITE_P(Stations, CurrentGraphSvg, testing::Values(graph_cases[1]), case_name);

}  // namespace
