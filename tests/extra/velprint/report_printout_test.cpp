// The printouts of every report, tide and current, of the element display and of the factor
// table, made into text and PDF by velprint: the text byte for byte against the text each
// fixture must give, the PDF's page count, and the words pdftotext recovers from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extra/velprint/velprint_run.h"
#include "support/test_support.h"

namespace {

struct Printout {
  const char* name;  // tests/fixtures/velprint/<name>.prn and <name>.txt
  int pdf_pages;     // by hand: one form of 66 lines a page, and a page at each form feed
};

// The hourly currents of 14 days (85 lines) and the 3-day current plot (87 lines) run past
// one 66-line form; every other printout fits on one.
const std::vector<Printout> printouts = {
    {"tide_extremes", 1},    {"current_extremes", 1},    {"tide_hourly", 1},
    {"current_hourly", 2},   {"tide_plot", 1},           {"current_plot", 2},
    {"tide_given_times", 1}, {"current_given_times", 1}, {"element_copy", 1},
    {"factor_table", 1},
};

std::string fixture(const Printout& printout, const char* extension) {
  return fixture_path(std::string("velprint/") + printout.name + extension).string();
}

std::string join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

TEST(ReportPrintout, TextIsThePrintedLinesByteForByte) {
  ScratchDirectory scratch;
  for (const Printout& printout : printouts) {
    const ProgramRun run = run_velprint({fixture(printout, ".prn")});
    EXPECT_EQ(run.status, 0) << printout.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << printout.name;
    EXPECT_EQ(run.out, read_file_bytes(fixture(printout, ".txt"))) << printout.name;
  }
}

TEST(ReportPrintout, PdfHasThePagesAndTheWordsOfThePrintout) {
  ScratchDirectory scratch;
  for (const char* paper : {"letter", "a4"}) {
    for (const Printout& printout : printouts) {
      const std::string pdf = std::string(printout.name) + "-" + paper + ".pdf";
      const ProgramRun run = run_velprint({fixture(printout, ".prn"), "-o", pdf, "--paper", paper});
      ASSERT_EQ(run.status, 0) << printout.name << ": " << run.err;
      EXPECT_EQ(pdf_page_count(pdf), printout.pdf_pages) << printout.name << " on " << paper;
      // Every word of the printout, in order; the frame and the curve are drawn, not text.
      const std::vector<std::string> want =
          printed_words(read_file_bytes(fixture(printout, ".txt")));
      const std::vector<std::string> got = printed_words(pdf_text(pdf));
      EXPECT_EQ(join(got), join(want)) << printout.name << " on " << paper;
    }
  }
}

}  // namespace
