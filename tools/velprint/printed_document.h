// A printer stream as the paper shows it: pages of 80-column lines of code-page-437
// characters, and the notes taken about the stream while reading it.
#pragma once

#include <string>
#include <vector>

// A line printer's form: 80 columns at 10 characters per inch, and 66 lines at 6 lines per
// inch on 11-inch continuous paper.
inline constexpr int printer_line_columns = 80;
inline constexpr int form_length_lines = 66;

struct PrintedPage {
  // Each line holds one CP437 byte per column from column 1, trailing blanks as sent.
  std::vector<std::string> lines;
  // True when a form feed ejected the page; false when it filled the form (66 lines) or the
  // stream ended on it.
  bool ejected_by_form_feed = false;
};

struct PrintedDocument {
  std::vector<PrintedPage> pages;
  // What the reader dropped or could not make sense of, one message each.
  std::vector<std::string> warnings;
};

// True when some line of some page holds a character that leaves a mark: a stream of only
// blanks, line ends and form feeds prints nothing.
bool has_printed_line(const PrintedDocument& document);
