#include "tools/velprint/printed_document.h"

#include <algorithm>

bool has_printed_line(const PrintedDocument& document) {
  // A blank, or CP437's no-break space (255), leaves the paper as it was.
  const auto is_ink = [](char c) { return c != ' ' && c != '\xff'; };
  return std::any_of(document.pages.begin(), document.pages.end(), [&](const PrintedPage& page) {
    return std::any_of(page.lines.begin(), page.lines.end(), [&](const std::string& line) {
      return std::any_of(line.begin(), line.end(), is_ink);
    });
  });
}
