// Tests of the reports' printer questions: where each is asked below the driver's
// question, its exact text with the two trailing blanks, for tide and current stations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_test_station.h"
#include "velmar/reports/report_extremes.h"
#include "velmar/reports/report_given_times.h"
#include "velmar/reports/report_hourly.h"
#include "velmar/reports/report_plot.h"

namespace {

using namespace std::chrono_literals;
using namespace report_test;
using velmar_fixture::ScriptedVelmar;

TEST(ReportQuestions, PrinterQuestionOfEachReportBelowTheDriversQuestion) {
  struct Case {
    void (*report)(Velmar&);
    double kind;
    std::string prompt;
    int row;  // the driver's answer ends on row 4
  };
  const std::vector<Case> cases = {
      {report_extremes, 0, "PRINT   HIGHS AND LOWS (Y/N) ?  ", 5},
      {report_extremes, 1, "PRINT   FLOODS AND EBBS (Y/N) ?  ", 5},
      {report_hourly, 0, "PRINT HOURLY HEIGHTS (Y/N) ?  ", 6},
      {report_hourly, 2, "PRINT HOURLY CURRENTS (Y/N) ?  ", 6},
      {report_plot, 0, "PRINT PLOT OF HEIGHTS (Y/N) ?  ", 6},
      {report_plot, 1, "PRINT PLOT OF CURRENTS (Y/N) ?  ", 6},
      {report_given_times, 0, "PRINT HEIGHTS (Y/N) ?  ", 6},
      {report_given_times, 2, "PRINT CURRENTS (Y/N) ?  ", 6},
  };
  for (const Case& c : cases) {
    ScriptedVelmar v;
    TestStation s = tide_station();
    s.kind = c.kind;
    load_station(v.velmar, s);
    set_case(v.velmar, 1993y / 5 / 1, 1);
    console_locate(v.console, 5, 1);
    EXPECT_THROW(c.report(v.velmar), InputEnded) << c.prompt;  // waits for the answer
    EXPECT_EQ(v.row(c.row), c.prompt.substr(0, c.prompt.size() - 2)) << v.dump();
    EXPECT_EQ(screen_cursor_row(v.console.screen), c.row);
    EXPECT_EQ(screen_cursor_column(v.console.screen), static_cast<int>(c.prompt.size()) + 1)
        << c.prompt;
    if (c.row == 6) {
      EXPECT_EQ(v.row(5), "") << c.prompt;
    }
  }
}

}  // namespace
