// Where the printed form lands on the PDF's sheets, measured on the PDF itself: the pages
// rendered by pdftoppm are blank in the margin band, every word's box that pdftotext -bbox
// reports lies inside the margins, the form keeps the printer's proportions (10 characters
// and 6 lines to the inch) and is centred, and it shrinks no more than the margins ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "extra/velprint/velprint_run.h"
#include "support/test_support.h"

namespace {

struct Box {
  double x_min, y_min, x_max, y_max;
  std::string word;
};

struct Sheet {
  double width_pt = 0, height_pt = 0;
  std::vector<Box> words;
};

// The pages of pdftotext -bbox's output: sizes in points, boxes from the top-left corner.
std::vector<Sheet> word_boxes(const std::string& pdf) {
  const ProgramRun run = run_program_headless({"/usr/bin/pdftotext", "-bbox", pdf, "-"}, "");
  const std::regex page(R"re(<page width="([-\d.]+)" height="([-\d.]+)">)re");
  const std::regex word(R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" )re"
                        R"re(yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<Sheet> sheets;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, page)) {
      sheets.push_back({std::stod(match[1]), std::stod(match[2]), {}});
    } else if (std::regex_search(line, match, word) && !sheets.empty()) {
      sheets.back().words.push_back({std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                                     std::stod(match[4]), match[5]});
    }
  }
  return sheets;
}

// One page rendered in grey by pdftoppm: one byte a pixel, 255 white.
struct Raster {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
  }
};

Raster render_page(const std::string& pdf, int page, int dots_per_inch) {
  const std::string number = std::to_string(page);
  const ProgramRun run =
      run_program_headless({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dots_per_inch), "-f",
                            number, "-l", number, "-singlefile", pdf, "page"},
                           "");
  Raster raster;
  if (run.status != 0) return raster;
  const std::string bytes = read_file_bytes("page.pgm");
  std::istringstream header(bytes);
  std::string magic;
  int maximum = 0;
  header >> magic >> raster.width >> raster.height >> maximum;
  header.get();  // the one white-space byte before the pixels
  raster.pixels = bytes.substr(static_cast<std::size_t>(header.tellg()));
  if (magic != "P5" || maximum != 255 ||
      raster.pixels.size() != static_cast<std::size_t>(raster.width) * raster.height) {
    return {};
  }
  return raster;
}

// The ink of a page outside the rectangle `margin_px` in from the sheet's edges (the sheet
// measured in pixels, so that a part pixel at the right or bottom edge counts as margin).
int pixels_inked_in_margin(const Raster& raster, double sheet_width_px, double sheet_height_px,
                           double margin_px) {
  const int left = static_cast<int>(std::floor(margin_px));
  const int top = left;
  const int right = static_cast<int>(std::ceil(sheet_width_px - margin_px));
  const int bottom = static_cast<int>(std::ceil(sheet_height_px - margin_px));
  int inked = 0;
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) {
      const bool in_margin = x < left || x >= right || y < top || y >= bottom;
      if (in_margin && raster.at(x, y) != 255) ++inked;
    }
  }
  return inked;
}

int inked_pixels(const Raster& raster) {
  return static_cast<int>(std::count_if(raster.pixels.begin(), raster.pixels.end(),
                                        [](char c) { return c != '\xff'; }));
}

struct MarginCase {
  const char* printout;  // tests/fixtures/velprint/<printout>.prn
  const char* paper;
  const char* margin;  // the --margin argument, or "" for the default
  double margin_pt;    // by hand: 1 in = 72 pt, 1 mm = 72/25.4 pt
};

// A plot, an hourly table of two pages and the factor table, on both papers, at the default
// margin and at one given in millimetres.
const std::vector<MarginCase> margin_cases = {
    {"tide_plot", "letter", "", 36.0},      {"tide_plot", "a4", "", 36.0},
    {"current_hourly", "letter", "", 36.0}, {"current_hourly", "a4", "", 36.0},
    {"factor_table", "letter", "", 36.0},   {"factor_table", "a4", "", 36.0},
    {"tide_plot", "a4", "12.7mm", 36.0},    {"current_hourly", "letter", "20mm", 20 * 72 / 25.4},
    {"factor_table", "a4", "1in", 72.0},
};

// Sheet sizes by hand: Letter 8.5 x 11 in, A4 210 x 297 mm.
double sheet_width_pt(const std::string& paper) {
  return paper == "a4" ? 210 * 72 / 25.4 : 8.5 * 72;
}
double sheet_height_pt(const std::string& paper) { return paper == "a4" ? 297 * 72 / 25.4 : 792; }

std::string margin_pdf(const MarginCase& c) {
  const std::string pdf = std::string(c.printout) + "-" + c.paper + "-" + c.margin + ".pdf";
  std::vector<std::string> arguments{
      fixture_path(std::string("velprint/") + c.printout + ".prn").string(), "-o", pdf, "--paper",
      c.paper};
  if (*c.margin != '\0') {
    arguments.push_back("--margin");
    arguments.push_back(c.margin);
  }
  const ProgramRun run = run_velprint(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return pdf;
}

std::string name(const MarginCase& c) {
  return std::string(c.printout) + " on " + c.paper + " margin '" + c.margin + "'";
}

TEST(PageMargins, RenderedPagesAreBlankInTheMarginBand) {
  ScratchDirectory scratch;
  constexpr int dots_per_inch = 144;
  constexpr double px_per_pt = dots_per_inch / 72.0;
  for (const MarginCase& c : margin_cases) {
    const std::string pdf = margin_pdf(c);
    const int pages = pdf_page_count(pdf);
    ASSERT_GE(pages, 1) << name(c);
    for (int page = 1; page <= pages; ++page) {
      const Raster raster = render_page(pdf, page, dots_per_inch);
      ASSERT_GT(raster.width, 0) << name(c) << " page " << page;
      EXPECT_GT(inked_pixels(raster), 1000) << name(c) << " page " << page;
      EXPECT_EQ(
          pixels_inked_in_margin(raster, sheet_width_pt(c.paper) * px_per_pt,
                                 sheet_height_pt(c.paper) * px_per_pt, c.margin_pt * px_per_pt),
          0)
          << name(c) << " page " << page;
    }
  }
}

// pdftotext's boxes are the glyphs' advances across and the font's ascent and descent
// down: taller than a line, so the first and last lines' boxes stand out of their cells.
TEST(PageMargins, EveryWordsBoxLiesInsideTheMargins) {
  ScratchDirectory scratch;
  constexpr double rounding_pt = 0.01;
  for (const MarginCase& c : margin_cases) {
    const std::vector<Sheet> sheets = word_boxes(margin_pdf(c));
    ASSERT_FALSE(sheets.empty()) << name(c);
    for (const Sheet& sheet : sheets) {
      EXPECT_NEAR(sheet.width_pt, sheet_width_pt(c.paper), 0.001) << name(c);
      EXPECT_NEAR(sheet.height_pt, sheet_height_pt(c.paper), 0.001) << name(c);
      ASSERT_FALSE(sheet.words.empty()) << name(c);
      for (const Box& box : sheet.words) {
        EXPECT_GE(box.x_min, c.margin_pt - rounding_pt) << name(c) << ": " << box.word;
        EXPECT_GE(box.y_min, c.margin_pt - rounding_pt) << name(c) << ": " << box.word;
        EXPECT_LE(box.x_max, sheet.width_pt - c.margin_pt + rounding_pt)
            << name(c) << ": " << box.word;
        EXPECT_LE(box.y_max, sheet.height_pt - c.margin_pt + rounding_pt)
            << name(c) << ": " << box.word;
      }
    }
  }
}

// The pitch of the characters across (a word's box is its characters' advances) and of the
// lines down (the smallest step between lines: every printout has consecutive lines).
struct Pitch {
  double column_pt = 0, line_pt = 0;
};

Pitch measured_pitch(const std::vector<Sheet>& sheets) {
  Pitch pitch;
  std::vector<double> widths;
  std::vector<double> tops;
  for (const Box& box : sheets.front().words) {
    widths.push_back((box.x_max - box.x_min) / static_cast<double>(box.word.size()));
    tops.push_back(box.y_min);
  }
  std::sort(widths.begin(), widths.end());
  pitch.column_pt = widths[widths.size() / 2];
  std::sort(tops.begin(), tops.end());
  pitch.line_pt = 1e9;
  for (std::size_t i = 1; i < tops.size(); ++i) {
    if (tops[i] - tops[i - 1] > 0.5) pitch.line_pt = std::min(pitch.line_pt, tops[i] - tops[i - 1]);
  }
  return pitch;
}

// --margin 0in prints the form at the printer's own size, 7.2 by 12 points a character,
// centred across the sheet (Letter: 18 pt each side) with its lines from the top edge on
// Letter and 24.9 pt down on A4 ((841.89 - 792) / 2). With a margin the form shrinks
// uniformly, exactly as far as the margins and the font's box need: the scale is the least
// of what the width allows, (sheet width - 2 margins) / 576 pt, and what the height allows,
// (sheet height - 2 margins) / (65 lines and one glyph box of 12 pt lines), the glyph box's
// height measured on the full-size PDF.
TEST(PageMargins, FormKeepsItsProportionsAndShrinksAsTheMarginsAsk) {
  ScratchDirectory scratch;
  const std::vector<Sheet> full_size = word_boxes(margin_pdf({"factor_table", "letter", "0in", 0}));
  ASSERT_FALSE(full_size.empty());
  const Pitch full_pitch = measured_pitch(full_size);
  EXPECT_NEAR(full_pitch.column_pt, 7.2, 0.001);
  EXPECT_NEAR(full_pitch.line_pt, 12.0, 0.001);
  const Box& heading = full_size.front().words.front();
  EXPECT_EQ(heading.word, "TIDE");
  const double glyph_box_lines = (heading.y_max - heading.y_min) / 12.0;
  EXPECT_GT(glyph_box_lines, 1.0);
  EXPECT_LT(glyph_box_lines, 1.3);
  // The factor table's heading starts in column 20: 18 + 19 x 7.2 = 154.8 pt.
  EXPECT_NEAR(heading.x_min, 154.8, 0.001);

  std::vector<MarginCase> cases = margin_cases;
  cases.push_back({"factor_table", "a4", "0in", 0});
  for (const MarginCase& c : cases) {
    const std::vector<Sheet> sheets = word_boxes(margin_pdf(c));
    ASSERT_FALSE(sheets.empty()) << name(c);
    const Pitch pitch = measured_pitch(sheets);
    const double width = sheet_width_pt(c.paper);
    const double height = sheet_height_pt(c.paper);
    const double box_lines = c.margin_pt > 0 ? 65 + glyph_box_lines : 66;
    const double scale = std::min(
        {1.0, (width - 2 * c.margin_pt) / 576, (height - 2 * c.margin_pt) / (box_lines * 12)});
    EXPECT_NEAR(pitch.column_pt, 7.2 * scale, 0.001) << name(c);
    EXPECT_NEAR(pitch.line_pt, 12 * scale, 0.001) << name(c);
    // Centred across: every word starts on the column grid from (width - 80 columns) / 2.
    const double left = (width - 80 * pitch.column_pt) / 2;
    for (const Sheet& sheet : sheets) {
      for (const Box& box : sheet.words) {
        const double column = (box.x_min - left) / pitch.column_pt;
        EXPECT_NEAR(column, std::round(column), 0.01) << name(c) << ": " << box.word;
      }
    }
  }
}

}  // namespace
