// The real velmar, run headless with --printer into a scratch file: a tide case with the
// element display, the factor table and all four reports printed, then a current case with
// all four reports printed; velprint then makes the printout into text and PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "extra/velprint/velprint_run.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Answers: the start-up and notice keys; the tide case with the factors shown and printed
// and every report printed (the plot at half-hour steps), one typed time; another case, the
// current station with every report printed; no third case.
const std::string answers =
    "x SEATTLE.TID\n1990/01/01\n1990/01/02\nY\nY\nY\nx"
    "Y\nY\nx"
    "Y\nY\nx"
    "Y\nY\n0.5\nx"
    "Y\nY\n1990/01/01/12:00\nQ\n"
    "Y\n"
    "HELLGATE.CUR\n1990/01/01\n1990/01/01\nN\n"
    "Y\nY\nx"
    "Y\nY\nx"
    "Y\nY\n1\nx"
    "Y\nY\n1990/01/01/06:30\nQ\n"
    "N\n";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class VelmarPrintout : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(fs::path(VELMAR_SOURCE_DIR) / "stations")) {
      fs::copy_file(entry.path(), scratch_.path() / entry.path().filename());
    }
    const ProgramRun velmar = run_program_headless(
        {"/usr/bin/faketime", "2024-03-14 12:00:00", VELMAR_BINARY, "--printer", "case.prn"},
        answers, scratch_.path());
    ASSERT_EQ(velmar.status, 0) << velmar.err << velmar.out;
    stream_ = read_file_bytes(scratch_.path() / "case.prn");
  }

  ScratchDirectory scratch_;
  std::string stream_;
};

// A second way to the text of this stream: velmar sends ESC t 1 and ESC O before each plot
// and no other command; a page ends with a form feed and a line end.
TEST_F(VelmarPrintout, TextIsTheStreamWithItsCommandsAndLineEndsMadePlain) {
  ASSERT_EQ(count_of(stream_, "\x1b"), 4u) << "two plots, two commands each";
  EXPECT_EQ(count_of(stream_, "\x1bt\x01"), 2u);
  EXPECT_EQ(count_of(stream_, "\x1bO"), 2u);
  // Element copy, factor table, four reports, four reports.
  EXPECT_EQ(count_of(stream_, "\x0c\r\n"), 10u);
  std::string plain = replace_all(replace_all(stream_, "\x1bt\x01", ""), "\x1bO", "");
  plain = replace_all(replace_all(plain, "\x0c\r\n", "\f\n"), "\r\n", "\n");
  // Some reports end their last line with the form feed itself.
  plain = replace_all(plain, "\f\n", "\n\f\n");
  plain = replace_all(plain, "\n\n\f\n", "\n\f\n");

  const ProgramRun run = run_velprint({"case.prn"}, scratch_.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string want;
  for (char c : plain)
    want += c == '\n' || c == '\f' ? std::string(1, c) : cp437_to_utf8(std::string(1, c));
  EXPECT_EQ(run.out, want);
}

TEST_F(VelmarPrintout, PdfHasAPagePerReportAndTheirWords) {
  const ProgramRun run = run_velprint({"case.prn", "-o", "case.pdf"}, scratch_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Each report fits on one 66-line form: the 2-day plot at half-hour steps has 48 plot
  // lines and 13 more, the 1-day one at 1-hour steps 12 and 15 more.
  EXPECT_EQ(pdf_page_count(scratch_.path() / "case.pdf"), 10);
  const ProgramRun text_run = run_velprint({"case.prn"}, scratch_.path());
  const std::string& text = text_run.out;
  EXPECT_EQ(printed_words(pdf_text(scratch_.path() / "case.pdf")), printed_words(text));
  // The headings of the printed reports, as the program writes them.
  for (const char* heading :
       {"HIGHS AND LOWS IN FEET.", "HOURLY HEIGHTS IN FEET.", "FLOOD (+) AND EBB (-) IN KNOTS.",
        "HOURLY CURRENTS IN KNOTS.", "CURRENTS IN KNOTS.",
        "ELEMENTS EVALUATED AT START  OF INTERVAL, JD   2447892.50"}) {
    EXPECT_NE(text.find(std::string("\n") + heading), std::string::npos) << heading;
  }
}

}  // namespace
