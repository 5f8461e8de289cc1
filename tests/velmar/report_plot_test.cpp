// Tests of the plot report: the axis ends and columns, the label and frame lines, month
// plots byte for byte against a second evaluation, grid and date lines for several steps,
// marks left of the frame, the step question and the quit key.
#include "velmar/reports/report_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/locations.h"
#include "report_test_station.h"
#include "velmar/reports/plot_axis.h"

namespace {

using namespace std::chrono_literals;
using namespace report_test;
using velmar_fixture::ScriptedVelmar;

constexpr std::chrono::year_month_day may_1993{1993y / 5 / 1};

// An 80-column line with `text` written from 1-based `column`.
std::string at(std::string line, int column, std::string_view text) {
  line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return line;
}
const std::string blank80(80, ' ');

TEST(NiceScale, RoundsUpToTheNextHalfStepOfAPowerOfTen) {
  const std::vector<std::pair<double, double>> cases = {
      {3.2, 3.5}, {7.3, 7.5}, {9.8, 10}, {12.3, 15}, {0.42, 0.45}, {1.0, 1.5}, {2.6, 3.0}};
  for (auto [x, want] : cases) EXPECT_NEAR(nice_scale(x), want, 1e-12) << "x = " << x;
}

TEST(NiceScale, ANonPositiveMagnitudeIsAnIllegalFunctionCall) {
  for (double x : {0.0, -1.0}) {
    try {
      nice_scale(x);
      ADD_FAILURE() << "no failure for " << x;
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, 5);
      EXPECT_EQ(f.location, location::plot_axis);
    }
  }
}

TEST(PlotAxisScale, EndsZeroColumnAndValueColumns) {
  struct Case {
    double z0, bound, top, bottom;
    int zero_column;
    double value;
    int value_column;
  };
  const std::vector<Case> cases = {
      // A current station: 68/4.5 columns per unit, 0.2 in column 42.
      {0.2, 1.9, 2.5, -2.0, 39, 0.2, 42},
      // A tide station: its mean level in column 44.
      {3.1, 4.3, 7.5, -1.5, 20, 3.1, 44},
      // The lower magnitude 0.3 is raised to a tenth of the top, 0.45.
      {2.0, 2.27, 4.5, -0.45, 15, 4.5, 77},
      // Both ends positive: the bottom end at column 9.
      {1.51, 0.5, 2.5, 1.5, 0, 1.5, 9},
  };
  for (const Case& c : cases) {
    const PlotAxis axis = plot_axis(c.z0, c.bound);
    EXPECT_NEAR(axis.axis_top, c.top, 1e-12) << c.z0 << " / " << c.bound;
    EXPECT_NEAR(axis.axis_bottom, c.bottom, 1e-12) << c.z0 << " / " << c.bound;
    EXPECT_NEAR(axis.columns_per_unit, 68 / (c.top - c.bottom), 1e-9);
    if (c.bottom < 0) {
      EXPECT_EQ(axis.zero_column, c.zero_column) << c.z0 << " / " << c.bound;
    }
    EXPECT_EQ(value_column(axis, c.value), c.value_column) << c.z0 << " / " << c.bound;
  }
}

TEST(PlotAxisScale, AxisThatCannotBeScaledIsAFailure) {
  struct Case {
    double z0, bound;
    int code;
  };
  const std::vector<Case> cases = {
      {1.0, 1.0, 5},   // |z0 - R| = 0 has no logarithm
      {-2.0, 1.0, 5},  // z0 + R below 0
      {3.3, 0.1, 11},  // both ends 3.5
  };
  for (const Case& c : cases) {
    try {
      plot_axis(c.z0, c.bound);
      ADD_FAILURE() << "no failure for " << c.z0 << " / " << c.bound;
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.z0 << " / " << c.bound;
      EXPECT_EQ(f.location, location::plot_axis);
    }
  }
}

TEST(PlotAxisScale, LabelAndFrameLines) {
  const PlotAxis axis = plot_axis(0.2, 1.9);  // -2 .. 2.5, zero in column 39
  EXPECT_EQ(axis_label_line(axis, 1993),
            at(at(at(at(blank80, 1, "1993"), 7, "-2"), 38, "0.0"), 76, " 2.5"));
  const std::string rule(69, '\xC4');  // columns 10 to 78
  EXPECT_EQ(top_frame_line(axis, "05/01"),
            at(at(at(blank80, 1, "05/01"), 9, "\xDA" + rule + "\xBF"), 39, "\xC2"));
  EXPECT_EQ(bottom_frame_line(axis), at(at(blank80, 9, "\xC0" + rule + "\xD9"), 39, "\xC1"));
  EXPECT_EQ(plain_plot_row(axis), at(at(at(blank80, 9, "\xB3"), 79, "\xB3"), 39, "\xB3"));
  EXPECT_EQ(grid_plot_row(axis), at(std::string(8, ' ') + "\xC3" + rule + "\xB4", 39, "\xC5"));

  const PlotAxis positive = plot_axis(1.51, 0.5);  // 1.5 .. 2.5: no zero line
  EXPECT_EQ(axis_label_line(positive, 999), at(at(at(blank80, 1, " 999"), 7, " 1.5"), 76, " 2.5"));
  EXPECT_EQ(grid_plot_row(positive), std::string(8, ' ') + "\xC3" + rule + "\xB4");
}

// The plot of a station as the test expects it, from a second evaluation: the lines of a
// one-hour step (two hours a line, centred on even hours), grid lines on multiples of 6
// hours, the date on multiples of 24, marks left of column 1 not drawn.
struct ExpectedAxis {
  double top, bottom;
  int zero_column;  // 0: none
};

std::string expected_plot_lines(const TestStation& s, const ExpectedAxis& a, int days) {
  const double cpu = 68 / (a.top - a.bottom);
  std::string plain = at(at(blank80, 9, "\xB3"), 79, "\xB3");
  std::string grid = std::string(8, ' ') + "\xC3" + std::string(69, '\xC4') + "\xB4";
  if (a.zero_column > 0) {
    plain = at(plain, a.zero_column, "\xB3");
    grid = at(grid, a.zero_column, "\xC5");
  }
  std::string out;
  for (int n = 1; 2 * n - 0.5 < 24 * days; ++n) {
    const int centre = 2 * n;
    std::string line = centre % 6 == 0 ? grid : plain;
    if (centre % 24 == 0) line = at(line, 1, date_text(may_1993, centre / 24).substr(5));
    const double c1 = std::floor((reference_at(s, centre - 0.5).value - a.bottom) * cpu + 9.5);
    const double c2 = std::floor((reference_at(s, centre + 0.5).value - a.bottom) * cpu + 9.5);
    if (c1 >= 1) line[static_cast<std::size_t>(c1) - 1] = '\xDF';
    if (c2 >= 1) line[static_cast<std::size_t>(c2) - 1] = c2 == c1 ? '\xDB' : '\xDC';
    out += line + "\r\n";
  }
  return out;
}

std::string printed_heading(const TestStation& s) {
  std::string h = title_at_1() + "\r\n\r\n" + s.title + "\r\n\r\n" +
                  (s.kind == 0 ? "HEIGHTS IN FEET." : "CURRENTS IN KNOTS.") + "\r\n\r\n" +
                  local_time + "\r\n\r\n";
  if (s.kind != 0)
    h += "AZIMUTH AT FLOOD (+) =" + printf_text(" %g \xF8", s.flood_azimuth) +
         " AT EBB (-) =" + printf_text(" %g \xF8", s.ebb_azimuth) + "\r\n\r\n";
  return h;
}

struct MonthCase {
  const char* name;
  TestStation station;
  ExpectedAxis axis;  // worked out by hand from z0 and the sum of the amplitudes
  std::string label_line;
};
void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }

class PlotOverAMonth : public testing::TestWithParam<MonthCase> {};

TEST_P(PlotOverAMonth, PrintsThePlotOfTheSecondEvaluationByteForByte) {
  const MonthCase& c = GetParam();
  ScriptedVelmar v;
  load_station(v.velmar, c.station);
  set_case(v.velmar, may_1993, 31);
  type_line(v.keys, "Y");
  type_line(v.keys, "1");
  type_text(v.keys, " ");
  report_plot(v.velmar);
  EXPECT_TRUE(v.keys.keys.empty());

  const std::string rule(69, '\xC4');
  std::string top = at(at(blank80, 1, "05/01"), 9, "\xDA" + rule + "\xBF");
  std::string bottom = at(blank80, 9, "\xC0" + rule + "\xD9");
  top = at(top, c.axis.zero_column, "\xC2");
  bottom = at(bottom, c.axis.zero_column, "\xC1");
  const std::string want = "\x1bt\x01\r\n\x1bO\r\n" + printed_heading(c.station) + c.label_line +
                           "\r\n" + top + "\r\n" + expected_plot_lines(c.station, c.axis, 31) +
                           bottom + "\r\n\f\r\n";
  const std::string got = printer_bytes(v);
  EXPECT_EQ(got, want) << "want:\n" << cp437_to_utf8(want) << "\ngot:\n" << cp437_to_utf8(got);

  const std::vector<std::string> rows = screen_text_rows(v.console.screen);
  const auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
  EXPECT_EQ(rows[22], cp437_to_utf8(trim(bottom)));
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], hint_row("HIT ANY KEY TO CONTINUE."));
}

INSTANTIATE_TEST_SUITE_P(
    Stations, PlotOverAMonth,
    testing::Values(
        // 1.23 + 1.85 = 3.08 gives 3.5; |1.23 - 1.85| = 0.62 gives 0.65; zero in column 20.
        MonthCase{"tide",
                  tide_station(),
                  {3.5, -0.65, 20},
                  at(at(at(at(blank80, 1, "1993"), 7, "-.65"), 19, "0.0"), 76, " 3.5")},
        // 0.2 + 2.4 = 2.6 gives 3; 2.2 gives 2.5; zero in column 40.
        MonthCase{"current",
                  current_station(),
                  {3.0, -2.5, 40},
                  at(at(at(at(blank80, 1, "1993"), 7, "-2.5"), 39, "0.0"), 76, " 3")},
        // The root of 5.8 is 2.408: -0.1 + 2.408 gives 2.5, 2.508 gives 3; zero in 46.
        MonthCase{"hydraulic",
                  hydraulic_station(),
                  {2.5, -3.0, 46},
                  at(at(at(at(blank80, 1, "1993"), 7, "-3"), 45, "0.0"), 76, " 2.5")}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReportPlot, MarksLeftOfColumnOneAreNotDrawn) {
  // z0 above the amplitude bound: the axis runs from 1.5 to 2.5 at 68 columns per unit,
  // and values down to 1.01 fall far left of the frame.
  TestStation s;
  s.z0 = 1.51;
  s.waves = {{0.5, 15, 0}};
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 2);
  type_line(v.keys, "Y");
  type_line(v.keys, "1");
  type_text(v.keys, " ");
  report_plot(v.velmar);
  const std::string lines = expected_plot_lines(s, {2.5, 1.5, 0}, 2);
  const std::string got = printer_bytes(v);
  EXPECT_NE(got.find("\r\n" + lines), std::string::npos) << "want lines:\n"
                                                         << cp437_to_utf8(lines) << "\ngot:\n"
                                                         << cp437_to_utf8(got);
  // Marks in columns 1 to 8 are drawn over the dates' place (the lines centred on 6 and
  // 18 hours), and lines whose values all lie left of column 1 keep no mark at all.
  EXPECT_NE(lines.find("\r\n    \xDC   \xC3"), std::string::npos);
  EXPECT_NE(lines.find("\r\n    \xDF   \xC3"), std::string::npos);
  const std::string unmarked = at(at(blank80, 9, "\xB3"), 79, "\xB3") + "\r\n";
  EXPECT_NE(lines.find("\r\n" + unmarked + unmarked), std::string::npos);
}

// The lines of a plot as (grid?, date mark) pairs, read from the printer output.
struct LineKind {
  bool grid;
  std::string date;
  bool operator==(const LineKind&) const = default;
};

std::vector<LineKind> plot_line_kinds(const std::string& printed) {
  std::vector<LineKind> kinds;
  std::size_t pos = printed.find("\xDA");  // the top frame
  pos = printed.find("\r\n", pos) + 2;
  while (true) {
    const std::size_t end = printed.find("\r\n", pos);
    const std::string line = printed.substr(pos, end - pos);
    if (line[8] == '\xC0') break;  // the bottom frame
    kinds.push_back({line[8] == '\xC3', line.substr(0, 5) == "     " ? "" : line.substr(0, 5)});
    pos = end + 2;
  }
  return kinds;
}

TEST(ReportPlot, GridLinesAndDateMarksForSeveralSteps) {
  struct Case {
    const char* step;
    int days;
    std::vector<int> grid_lines;                     // 1-based
    std::vector<std::pair<int, std::string>> dates;  // line, mark
    int line_count;
  };
  const std::vector<Case> cases = {
      // Lines an hour apart: grids on the lines centred on 6, 12, 18 and 24 hours; the
      // one on 24 hours also carries the next date.
      {"0.5", 1, {6, 12, 18, 24}, {{24, "05/02"}}, 24},
      // Lines centred on multiples of 4 hours: 6 and 18 fall between lines.
      {"2", 1, {3, 6}, {{6, "05/02"}}, 6},
      // Lines centred on 16, 32, 48, 64 hours: midnight 24 lies exactly between two
      // centres and still moves the date on, on the line that begins with it.
      {"8", 3, {1, 2, 3, 4}, {{2, "05/02"}, {3, "05/03"}}, 4},
      // One line for 30 to 90 hours: three midnights (24 before it, 48, 72) in one line.
      {"30", 4, {1}, {{1, "05/04"}}, 1},
  };
  for (const Case& c : cases) {
    TestStation s;
    s.waves = {{1.0, 15, 0}};
    ScriptedVelmar v;
    load_station(v.velmar, s);
    set_case(v.velmar, may_1993, c.days);
    type_line(v.keys, "Y");
    type_line(v.keys, c.step);
    type_text(v.keys, " ");
    report_plot(v.velmar);
    std::vector<LineKind> want(static_cast<std::size_t>(c.line_count), LineKind{false, ""});
    for (int g : c.grid_lines) want[static_cast<std::size_t>(g - 1)].grid = true;
    for (const auto& [line, mark] : c.dates) want[static_cast<std::size_t>(line - 1)].date = mark;
    EXPECT_EQ(plot_line_kinds(printer_bytes(v)), want) << "step " << c.step;
  }
}

TEST(ReportPlot, AStepOfZeroOrLessIsAskedAgain) {
  ScriptedVelmar v;
  load_station(v.velmar, tide_station());
  set_case(v.velmar, may_1993, 1);
  console_locate(v.console, 5, 1);  // below the driver's question
  type_line(v.keys, "N");
  type_line(v.keys, "0");
  type_line(v.keys, "-1.5");
  EXPECT_THROW(report_plot(v.velmar), InputEnded);  // waiting for a third answer
  const std::vector<std::string> rows = screen_text_rows(v.console.screen);
  const std::vector<std::string> want = {"",
                                         "PRINT PLOT OF HEIGHTS (Y/N) ?  N",
                                         "",
                                         "TIME INTERVAL IN HOURS (HH.HH) = 0",
                                         "TIME INTERVAL IN HOURS (HH.HH) = -1.5",
                                         "TIME INTERVAL IN HOURS (HH.HH) ="};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 10), want) << v.dump();
}

TEST(ReportPlot, HeadingRowsOnTheScreenAndQuitAfterTheFirstLine) {
  struct Case {
    TestStation station;
    std::vector<std::string> rows;  // rows 3 to 8, or 10 with the azimuth
  };
  const TestStation tide = tide_station();
  const TestStation current = current_station();
  const std::vector<Case> cases = {
      {tide, {tide.title, "", "HEIGHTS IN FEET.", "", local_time, ""}},
      {current,
       {current.title, "", "CURRENTS IN KNOTS.", "", local_time, "",
        "AZIMUTH AT FLOOD (+) = 65 \u00B0 AT EBB (-) = 245.5 \u00B0", ""}},
  };
  for (const Case& c : cases) {
    ScriptedVelmar v;
    load_station(v.velmar, c.station);
    set_case(v.velmar, may_1993, 2);
    type_line(v.keys, "Y");
    type_line(v.keys, "1");
    v.keys.polls = {Key{'q', false}};
    report_plot(v.velmar);  // no closing key awaited
    const std::vector<std::string> rows = screen_text_rows(v.console.screen);
    std::vector<std::string> want = {title_at_20(), ""};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(want.size())),
              want)
        << v.dump();
    // Then the label line, the top frame, one plot line, and the hint on row 25.
    const std::string printed = printer_bytes(v);
    const std::size_t first_line = printed.find("\xDA");
    ASSERT_NE(first_line, std::string::npos);
    const std::size_t line_start = printed.find("\r\n", first_line) + 2;
    const std::string line =
        printed.substr(line_start, printed.find("\r\n", line_start) - line_start);
    const auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    EXPECT_EQ(rows[want.size() + 2], cp437_to_utf8(trim(line)));
    EXPECT_EQ(rows[want.size() + 3], "");
    EXPECT_EQ(rows[24], hint_row("TYPE 'Q' TO QUIT."));
    // The page ends after that line, without the bottom frame.
    EXPECT_EQ(printed.substr(line_start + line.size()), "\r\n\f\r\n");
  }
}

TEST(ReportPlot, AnAxisThatCannotBeScaledEndsWithAFailureReport) {
  TestStation s;
  s.z0 = 0.5;
  s.waves = {{0.5, 15, 0}};  // z0 equal to the amplitude bound
  ScriptedVelmar v;
  load_station(v.velmar, s);
  set_case(v.velmar, may_1993, 1);
  type_line(v.keys, "N");
  type_line(v.keys, "1");
  try {
    report_plot(v.velmar);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, 5);
    EXPECT_EQ(f.location, location::plot_axis);
  }
}

}  // namespace
