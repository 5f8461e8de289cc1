// The month calendar: its HTML read back with libxml2 against a scan of the curve, then opened
// in headless Chromium, its screenshot checked for the month's boxes and its printout on A4
// and Letter read back with poppler's pdftotext, every day's box on its month's page.
#include "graphs/month_calendar.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "graph_test_support.h"
#include "harmonic/tide_evaluation.h"

namespace {

namespace fs = std::filesystem;

// Seattle, June and July 2024, on local standard time (UTC-8).
constexpr double june_first_day_number = 2460462.5;
constexpr double june_first_utc = 1717200000.0 + 8 * 3600.0;  // 2024-06-01 00:00 UTC-8

MonthCalendarRequest seattle_request(CalendarPaper paper) {
  MonthCalendarRequest r;
  r.title = "Seattle, Puget Sound, Washington (MLLW)";
  r.units = "ft";
  r.clock = {-8 * 3600.0, "UTC-8", {}, {}};
  r.observer = Observer{47.6, -122.34};
  r.year = 2024;
  r.month = 6;
  r.month_count = 2;
  r.paper = paper;
  return r;
}

const PredictionTerms& seattle_terms() {
  static const PredictionTerms terms =
      example_station_terms("SEATTLE.TID", june_first_day_number, 61);
  return terms;
}

std::string seattle_calendar(CalendarPaper paper) {
  const MonthCalendarRequest r = seattle_request(paper);
  return month_calendar_html(
      prediction_curve_source(seattle_terms(), june_first_utc, calendar_start_utc(r),
                              calendar_end_utc(r), false),
      r);
}

std::string run_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// A scratch directory with the calendar written in it, removed afterwards.
class CalendarInBrowser : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "chromium is not installed";
      GTEST_SKIP() << "chromium is not installed";
    }
    dir = fs::temp_directory_path() / ("velmar_calendar_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string write_calendar(CalendarPaper paper, const std::string& name) {
    const fs::path path = dir / name;
    std::ofstream(path) << seattle_calendar(paper);
    return path.string();
  }
  // Runs headless Chromium with a fresh profile on the page, with `what` (--screenshot=...,
  // --print-to-pdf=...).
  void chromium(const std::string& page, const std::string& what) {
    const std::string command =
        "chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir='" +
        (dir / "profile").string() + "' " + what + " 'file://" + page + "' >'" +
        (dir / "chromium.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  fs::path dir;
};

// The page stands alone, and each day's box holds the day's highs and lows as a one-minute
// scan of the curve finds them.
TEST(MonthCalendar, BoxesHoldEachDaysHighsAndLowsAndNothingIsFetched) {
  const std::string html = seattle_calendar(CalendarPaper::any);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
  ParsedDocument doc(html, true);
  EXPECT_EQ(doc.nodes("//section[@data-month='2024-06']//td[@class='day']").size(), 30u);
  EXPECT_EQ(doc.nodes("//section[@data-month='2024-07']//td[@class='day']").size(), 31u);
  EXPECT_EQ(doc.nodes("//section[@data-month='2024-06']//td[@class='blank']").size(), 12u);

  // Turns of the curve by a one-minute scan, counted per local day.
  std::map<int, int> turns_per_day;
  const auto value = [](double minute) {
    return evaluate_tide(seattle_terms(), minute / 60.0).tide_value;
  };
  for (int m = 1; m + 1 < 61 * 1440; ++m) {
    const double a = value(m - 1), b = value(m), c = value(m + 1);
    if ((b > a && b >= c) || (b < a && b <= c)) ++turns_per_day[m / 1440];
  }
  const auto boxes = doc.nodes("//td[@class='day']");
  ASSERT_EQ(boxes.size(), 61u);
  for (std::size_t d = 0; d < boxes.size(); ++d) {
    const auto items = doc.nodes("(//td[@class='day'])[" + std::to_string(d + 1) +
                                 "]//li[@class='high' or @class='low']");
    EXPECT_EQ(static_cast<int>(items.size()), turns_per_day[static_cast<int>(d)])
        << ParsedDocument::attribute(boxes[d], "data-date");
    EXPECT_EQ(
        doc.nodes("(//td[@class='day'])[" + std::to_string(d + 1) + "]//*[local-name()='svg']")
            .size(),
        1u);
  }
}

TEST_F(CalendarInBrowser, ScreenshotShowsTheMonthsBoxes) {
  const std::string page = write_calendar(CalendarPaper::any, "calendar.html");
  const std::string shot = (dir / "shot.png").string();
  chromium(page, "--window-size=900,1300 --screenshot='" + shot + "'");
  cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto rgb = [&](int x, int y) {
    const unsigned char* p = data + y * stride + x * 4;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  const auto near = [](std::array<int, 3> c, std::array<int, 3> want, int tolerance) {
    return std::abs(c[0] - want[0]) <= tolerance && std::abs(c[1] - want[1]) <= tolerance &&
           std::abs(c[2] - want[2]) <= tolerance;
  };
  const std::array<int, 3> border{0x2f, 0x5f, 0x8f}, day{0xf3, 0xf7, 0xfb}, blank{0xe4, 0xe4, 0xe4};
  // The middles of the runs of border colour along a line.
  const auto runs = [&](bool vertical, int at, int length) {
    std::vector<int> middles;
    int start = -1;
    for (int i = 0; i <= length; ++i) {
      const bool on = i < length && near(vertical ? rgb(at, i) : rgb(i, at), border, 45);
      if (on && start < 0) start = i;
      if (!on && start >= 0) {
        middles.push_back((start + i - 1) / 2);
        start = -1;
      }
    }
    return middles;
  };
  // Down the middle column (Wednesday): June 2024 has six weeks, so seven row borders before
  // the next month's table, each row at least its 37 mm (140 pixels) high.
  const std::vector<int> rows = runs(true, width / 2, height);
  ASSERT_GE(rows.size(), 7u);
  for (std::size_t i = 1; i < 7; ++i) {
    EXPECT_GE(rows[i] - rows[i - 1], 139) << i << " rows at " << testing::PrintToString(rows);
    EXPECT_LE(rows[i] - rows[i - 1], 180) << i << " rows at " << testing::PrintToString(rows);
  }
  // Across each week: eight column borders; the first week's six blanks before Saturday the
  // 1st and the last week's six after Sunday the 30th, all others days.
  for (std::size_t week = 0; week < 6; ++week) {
    SCOPED_TRACE(week);
    const std::vector<int> columns = runs(false, (rows[week] + rows[week + 1]) / 2, width);
    ASSERT_EQ(columns.size(), 8u);
    for (std::size_t c = 0; c < 7; ++c) {
      const bool is_blank = (week == 0 && c < 6) || (week == 5 && c > 0);
      // Just inside the box's upper right corner, beside its date.
      const auto colour = rgb(columns[c + 1] - 5, rows[week] + 5);
      EXPECT_TRUE(near(colour, is_blank ? blank : day, 3))
          << "column " << c << ": " << colour[0] << "," << colour[1] << "," << colour[2];
    }
  }
  cairo_surface_destroy(image);
}

// Printed on each paper: a page per month of that size, each day's box (its date and every
// line in it) on its month's page.
TEST_F(CalendarInBrowser, PrintsAPagePerMonthWithEveryDaysBoxOnA4AndLetter) {
  const struct {
    CalendarPaper paper;
    const char* name;
    const char* size;
  } papers[] = {{CalendarPaper::a4, "a4", "594.96 x 841.92"},
                {CalendarPaper::letter, "letter", "612 x 792"}};
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.name);
    const std::string page = write_calendar(paper.paper, std::string(paper.name) + ".html");
    const std::string pdf = (dir / (std::string(paper.name) + ".pdf")).string();
    chromium(page, "--no-pdf-header-footer --print-to-pdf='" + pdf + "'");
    const std::string info = run_output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       " + std::string(paper.size)), std::string::npos) << info;

    std::ifstream in(page);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ParsedDocument doc(html, true);
    for (int month = 0; month < 2; ++month) {
      std::string text = run_output("pdftotext -f " + std::to_string(month + 1) + " -l " +
                                    std::to_string(month + 1) + " '" + pdf + "' -");
      const std::string id = month == 0 ? "2024-06" : "2024-07";
      const auto boxes = doc.nodes("//section[@data-month='" + id + "']//td[@class='day']");
      ASSERT_EQ(boxes.size(), month == 0 ? 30u : 31u);
      for (std::size_t d = 0; d < boxes.size(); ++d) {
        const std::string base = "(//section[@data-month='" + id + "']//td[@class='day'])[" +
                                 std::to_string(d + 1) + "]";
        std::vector<std::string> lines;
        for (auto* n : doc.nodes(base + "/div[@class='date'] | " + base + "//li")) {
          lines.push_back(ParsedDocument::text(n));
        }
        ASSERT_GE(lines.size(), 7u);
        for (const auto& line : lines) {
          EXPECT_NE(text.find(line + "\n"), std::string::npos)
              << id << " box " << d + 1 << ": " << line;
        }
      }
    }
  }
}

}  // namespace
