// veltide's month calendar as a person prints it: headless Chromium's PDF of it on A4 and on
// Letter for a tide, a current and a hydraulic current station, with --twilight and a window
// asked for, has one page a month (pdfinfo) and every line of every day's box on its month's
// page (pdftotext); the windows and twilight in the boxes are those veltide lists; and in a
// screenshot the small graphs of each row begin at one height, whatever their boxes hold.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "extra/graphs/graph_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool have_chromium() {
  if (std::system("command -v chromium >/dev/null 2>&1") == 0) return true;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << "chromium is not installed";
  return false;
}

// Headless Chromium on a page of the current folder with `what` (--print-to-pdf=...).
void chromium(const std::string& page, const std::string& what) {
  const fs::path here = fs::current_path();
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      (here / "profile").string() + "' " + what + " 'file://" + (here / page).string() +
      "' >chromium.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct CalendarCase {
  const char* station;
  std::vector<std::string> window;  // the condition asked for
};
const CalendarCase calendar_cases[] = {
    {"SEATTLE", {"--above", "9"}},
    {"SANDIEGO", {"--under", "0.5"}},
    {"HELLGATE", {"--under", "1"}},
};

TEST(VeltideCalendarPages, OnePageAMonthOnA4AndLetterWithEveryLineOfEveryBox) {
  if (!have_chromium()) GTEST_SKIP() << "chromium is not installed";
  ScratchDirectory scratch;
  copy_example_stations();
  for (const auto& c : calendar_cases) {
    for (const char* paper : {"a4", "letter"}) {
      SCOPED_TRACE(std::string(c.station) + " " + paper);
      std::vector<std::string> args = {"--from", "2027-01-01", "--days", "59",        "--html",
                                       "c.html", "--paper",    paper,    "--twilight"};
      args.insert(args.end(), c.window.begin(), c.window.end());
      args.push_back(c.station);
      const ProgramRun run = veltide(args);
      ASSERT_EQ(run.status, 0) << run.err;
      chromium("c.html", "--no-pdf-header-footer --print-to-pdf=c.pdf");
      const std::string info = command_output("pdfinfo c.pdf");
      EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
      EXPECT_NE(info.find(std::string("Page size:       ") +
                          (std::string(paper) == "a4" ? "594.96 x 841.92" : "612 x 792")),
                std::string::npos)
          << info;
      ParsedDocument doc(read_file_bytes("c.html"), true);
      int windows_shown = 0, twilights_shown = 0;
      for (int month = 0; month < 2; ++month) {
        const std::string page = command_output("pdftotext -f " + std::to_string(month + 1) +
                                                " -l " + std::to_string(month + 1) + " c.pdf -");
        const std::string id = month == 0 ? "2027-01" : "2027-02";
        const auto boxes = doc.nodes("//section[@data-month='" + id + "']//td[@class='day']");
        ASSERT_EQ(boxes.size(), month == 0 ? 31u : 28u);
        for (std::size_t d = 0; d < boxes.size(); ++d) {
          const std::string base = "(//section[@data-month='" + id + "']//td[@class='day'])[" +
                                   std::to_string(d + 1) + "]";
          for (auto* n : doc.nodes(base + "//div[@class='date'] | " + base + "//li")) {
            const std::string line = ParsedDocument::text(n);
            EXPECT_NE(page.find(line + "\n"), std::string::npos)
                << id << " box " << d + 1 << ": " << line;
            windows_shown += line.rfind("W ", 0) == 0;
            twilights_shown += line.rfind("Twilight ", 0) == 0;
          }
        }
      }
      EXPECT_GT(windows_shown, 20);
      EXPECT_GE(twilights_shown, 59);
    }
  }
}

// "05:10–07:30" of a day as seconds of its clock; 24:00 is the day's end.
std::pair<int, int> span_minutes(const std::string& words) {
  int h0 = 0, m0 = 0, h1 = 0, m1 = 0;
  std::sscanf(words.c_str(), "%d:%d\xE2\x80\x93%d:%d", &h0, &m0, &h1, &m1);
  return {h0 * 60 + m0, h1 * 60 + m1};
}

// The windows and twilights in the boxes against veltide's own lists of the same days: the
// windows of --above as listed in CSV (cut at midnights), civil dawn and dusk as --twilight
// lists them, on the station's clock (whose days hold a dawn and then a dusk).
TEST(VeltideCalendarPages, WindowsAndTwilightInTheBoxesAreThoseVeltideLists) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun calendar = veltide({"--from", "2027-01-01", "--days", "31", "--html", "c.html",
                                       "--twilight", "--above", "9", "SEATTLE"});
  ASSERT_EQ(calendar.status, 0) << calendar.err;
  ParsedDocument doc(read_file_bytes("c.html"), true);
  std::map<std::string, std::vector<std::pair<int, int>>> shown, listed;  // by date
  std::map<std::string, std::pair<int, int>> twilight_shown, twilight_listed;
  for (auto* box : doc.nodes("//td[@class='day']")) {
    const std::string date = ParsedDocument::attribute(box, "data-date");
    for (auto* li : doc.nodes("//td[@data-date='" + date + "']//li")) {
      const std::string line = ParsedDocument::text(li);
      if (line.rfind("W ", 0) == 0) shown[date].push_back(span_minutes(line.substr(2)));
      if (line.rfind("Twilight ", 0) == 0) twilight_shown[date] = span_minutes(line.substr(9));
    }
  }
  const ProgramRun windows = veltide(
      {"--from", "2027-01-01", "--days", "31", "--above", "9", "--format", "csv", "SEATTLE"});
  ASSERT_EQ(windows.status, 0) << windows.err;
  std::istringstream rows(windows.out);
  std::string row;
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    if (row.size() < 40) continue;
    // "2027-01-01T05:10-08:00,2027-01-01T07:30-08:00,...", on the station's clock
    const std::string a = row.substr(0, 16), b = row.substr(row.find(',') + 1, 16);
    const auto minute = [](const std::string& t) {
      return std::stoi(t.substr(11, 2)) * 60 + std::stoi(t.substr(14, 2));
    };
    if (a.substr(0, 10) == b.substr(0, 10)) {
      listed[a.substr(0, 10)].push_back({minute(a), minute(b)});
    } else {
      listed[a.substr(0, 10)].push_back({minute(a), 1440});
      if (minute(b) > 0) listed[b.substr(0, 10)].push_back({0, minute(b)});
    }
  }
  ASSERT_GT(listed.size(), 5u);
  EXPECT_EQ(shown, listed);
  const ProgramRun sky =
      veltide({"--from", "2027-01-01", "--days", "31", "--twilight", "--format", "csv", "SEATTLE"});
  ASSERT_EQ(sky.status, 0) << sky.err;
  std::istringstream sky_rows(sky.out);
  while (std::getline(sky_rows, row)) {
    const bool dawn = row.find(",civil dawn,") != std::string::npos;
    const bool dusk = row.find(",civil dusk,") != std::string::npos;
    if (!dawn && !dusk) continue;
    const int m = std::stoi(row.substr(11, 2)) * 60 + std::stoi(row.substr(14, 2));
    auto& pair = twilight_listed[row.substr(0, 10)];
    (dawn ? pair.first : pair.second) = m;
  }
  EXPECT_EQ(twilight_shown.size(), 31u);
  EXPECT_EQ(twilight_shown, twilight_listed);
}

// In a screenshot, the first pixel of night colour down each box's left edge (the small
// graph's night before dawn) lies at one height along each week, boxes of more lines and
// fewer alike.
TEST(VeltideCalendarPages, SmallGraphsOfARowLineUp) {
  if (!have_chromium()) GTEST_SKIP() << "chromium is not installed";
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun run = veltide(
      {"--from", "2027-01-01", "--days", "28", "--html", "c.html", "--under", "0.5", "SANDIEGO"});
  ASSERT_EQ(run.status, 0) << run.err;
  chromium("c.html", "--window-size=900,1300 --screenshot=shot.png");
  cairo_surface_t* image = cairo_image_surface_create_from_png("shot.png");
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto is = [&](int x, int y, int r, int g, int b, int tolerance) {
    const unsigned char* p = data + y * stride + x * 4;
    return std::abs(p[2] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[0] - b) <= tolerance;
  };
  // The boxes' left borders along a line through the second week.
  const auto border = [&](int x, int y) { return is(x, y, 0x2f, 0x5f, 0x8f, 45); };
  int probe_y = -1;
  for (int y = 0; y < height && probe_y < 0; ++y)
    for (int x = 0; x < width; ++x)
      if (is(x, y, 0xf3, 0xf7, 0xfb, 3)) {  // a day's background
        probe_y = y + 5;
        break;
      }
  ASSERT_GT(probe_y, 0);
  // Down each column, the rows of the first month: the y of the first night pixel below each
  // top border of a day box.
  std::vector<int> columns;
  for (int x = 1, start = -1; x < width; ++x) {
    const bool on = border(x, probe_y + 200);
    if (on && start < 0) start = x;
    if (!on && start >= 0) {
      columns.push_back(x + 3);  // just inside the box
      start = -1;
    }
  }
  ASSERT_EQ(columns.size(), 8u);  // seven boxes and the right-hand border
  columns.pop_back();
  std::map<int, std::set<int>> graph_tops;  // by the row's top border
  for (int x : columns) {
    int row_top = -1;
    bool found_in_row = false;
    for (int y = probe_y - 10; y < std::min(height, probe_y + 6 * 180); ++y) {
      if (border(x, y)) {
        if (y > row_top + 5) found_in_row = false;
        row_top = y;
        continue;
      }
      if (!found_in_row && row_top >= 0 && is(x + 2, y, 0xd8, 0xde, 0xec, 3)) {
        graph_tops[row_top].insert(y);
        found_in_row = true;
      }
    }
  }
  cairo_surface_destroy(image);
  int rows_with_seven = 0;
  for (const auto& [row, tops] : graph_tops) {
    EXPECT_EQ(tops.size(), 1u) << "row at " << row << ": " << testing::PrintToString(tops);
    rows_with_seven += 1;
  }
  EXPECT_GE(rows_with_seven, 4);
}

}  // namespace
