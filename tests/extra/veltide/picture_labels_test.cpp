// The graph's texts as a reader meets them, over a tide, a current and a hydraulic current
// station at the sizes people ask for: every text whole inside the picture and clear of every
// other (each text's box measured here with cairo from the SVG's own attributes), the legend
// naming exactly what is drawn, the windows asked for shaded where veltide lists them, and
// the clock's abbreviation beside its name.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "extra/graphs/graph_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"

namespace {

struct Box {
  double x0, y0, x1, y1;
  std::string text;
};

// The box of an SVG <text>: its advance width and the font's ascent and descent at its size,
// placed by its x, y and text-anchor.
Box measured_box(xmlNodePtr node) {
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = [] {
    cairo_t* c = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(c, options);
    cairo_font_options_destroy(options);
    return c;
  }();
  const std::string text = ParsedDocument::text(node);
  const std::string size = ParsedDocument::attribute(node, "font-size");
  const bool bold = ParsedDocument::attribute(node, "font-weight") == "bold";
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size.empty() ? 11.0 : std::stod(size));  // the <svg>'s own size
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  const std::string anchor = ParsedDocument::attribute(node, "text-anchor");
  const double w = extents.x_advance;
  const double x = ParsedDocument::number(node, "x"), y = ParsedDocument::number(node, "y");
  const double x0 = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
  return {x0, y - font.ascent, x0 + w, y + font.descent, text};
}

std::string describe(const Box& b) {
  std::ostringstream s;
  s << "\"" << b.text << "\" [" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << "]";
  return s.str();
}

TEST(VeltidePictureTexts, WholeInsideThePictureAndClearOfOneAnother) {
  ScratchDirectory scratch;
  copy_example_stations();
  const struct {
    const char* station;
    std::vector<std::string> options;
  } stations[] = {
      {"SEATTLE", {"--above", "9"}},
      {"SANDIEGO", {"--under", "0.5", "--twilight"}},
      {"HELLGATE", {"--under", "1"}},
  };
  const char* sizes[] = {"600x300", "1000x420", "1600x600"};
  const char* spans[] = {"1", "3", "14"};
  int texts_checked = 0, cases = 0;
  for (const auto& s : stations) {
    for (const char* size : sizes) {
      for (const char* days : spans) {
        SCOPED_TRACE(std::string(s.station) + " " + size + " " + days + " days");
        std::vector<std::string> args = {"--from", "2027-01-03", "--days", days,
                                         "--svg",  "g.svg",      "--size", size};
        args.insert(args.end(), s.options.begin(), s.options.end());
        args.push_back(s.station);
        const ProgramRun run = veltide(args);
        ASSERT_EQ(run.status, 0) << run.err;
        ParsedDocument svg(read_file_bytes("g.svg"));
        const auto root = svg.nodes("/s:svg").at(0);
        const double width = ParsedDocument::number(root, "width");
        const double height = ParsedDocument::number(root, "height");
        std::vector<Box> boxes;
        for (xmlNodePtr n : svg.nodes("//s:text")) boxes.push_back(measured_box(n));
        ASSERT_GE(boxes.size(), 10u);
        for (const Box& b : boxes) {
          EXPECT_FALSE(b.text.empty());
          EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= width && b.y1 <= height) << describe(b);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
          for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                << describe(a) << " and " << describe(b);
          }
        // Every day wholly inside the graph is named (at these sizes there is room for all).
        std::set<std::string> day_names;
        for (xmlNodePtr n : svg.nodes("//s:text[@class='time-label day']"))
          day_names.insert(ParsedDocument::text(n));
        EXPECT_EQ(day_names.size(), static_cast<std::size_t>(std::stoi(days)));
        texts_checked += static_cast<int>(boxes.size());
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 27);
  EXPECT_GT(texts_checked, 27 * 20);
}

// The legend says what each thing drawn means and nothing else; the windows veltide lists
// are the shaded bands; the clock caption carries the zone's abbreviation(s).
TEST(VeltidePictureTexts, LegendWindowsAndClockCaption) {
  ScratchDirectory scratch;
  copy_example_stations();
  const auto graph = [](std::vector<std::string> args) {
    args.insert(args.begin(), {"--svg", "g.svg"});
    const ProgramRun run = veltide(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return std::make_pair(run.out, read_file_bytes("g.svg"));
  };
  const auto kinds_of = [](const ParsedDocument& d) {
    std::set<std::string> kinds;
    for (xmlNodePtr n : d.nodes("//s:g[@class='legend-item']"))
      kinds.insert(ParsedDocument::attribute(n, "data-kind"));
    return kinds;
  };
  {
    // A tide with windows: highs, lows, nights, the threshold and the windows.
    const auto [out, text] = graph(
        {"--from", "2024-06-10", "--days", "2", "--above", "9", "--format", "csv", "SEATTLE"});
    ParsedDocument d(text);
    EXPECT_EQ(kinds_of(d), (std::set<std::string>{"high", "low", "night", "threshold", "window"}));
    std::istringstream rows(out);
    std::vector<std::pair<std::string, std::string>> listed;
    std::string line;
    std::getline(rows, line);  // the heading
    while (std::getline(rows, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const std::size_t comma = line.find(',');
      listed.emplace_back(line.substr(0, comma),
                          line.substr(comma + 1, line.find(',', comma + 1) - comma - 1));
    }
    const auto bands = d.nodes("//s:rect[@class='window']");
    ASSERT_FALSE(bands.empty());
    ASSERT_EQ(bands.size(), listed.size());
    EXPECT_EQ(ParsedDocument::text(d.nodes("//s:text[@class='clock-label']").at(0)),
              "PDT, America/Los_Angeles");
    EXPECT_EQ(ParsedDocument::text(d.nodes("//s:g[@data-kind='window']/s:text").at(0)),
              "window: height above 9.00 ft");
  }
  {
    // A current over the change to daylight saving, with twilight and no windows asked.
    const auto [out, text] =
        graph({"--from", "2027-03-13", "--days", "2", "--twilight", "SANDIEGO"});
    ParsedDocument d(text);
    EXPECT_EQ(kinds_of(d), (std::set<std::string>{"flood", "ebb", "slack", "night", "twilight"}));
    EXPECT_FALSE(d.nodes("//s:rect[@class='twilight']").empty());
    EXPECT_TRUE(d.nodes("//s:rect[@class='window']").empty());
    EXPECT_EQ(ParsedDocument::text(d.nodes("//s:text[@class='clock-label']").at(0)),
              "PST/PDT, America/Los_Angeles");
  }
  {
    // On UTC: the name alone.
    const auto [out, text] = graph({"--from", "2024-06-10", "--zone", "utc", "SEATTLE"});
    ParsedDocument d(text);
    EXPECT_EQ(ParsedDocument::text(d.nodes("//s:text[@class='clock-label']").at(0)), "UTC");
  }
}

}  // namespace
