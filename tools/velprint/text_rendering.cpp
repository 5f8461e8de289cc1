/*
 * Joins the lines of all pages in order, with a form-feed line after each page a form feed
 * ejected.
 */
#include "tools/velprint/text_rendering.h"

#include "common/cp437.h"

std::string document_text(const PrintedDocument& document) {
  std::string text;
  for (const PrintedPage& page : document.pages) {
    for (const std::string& line : page.lines) {
      text += cp437_to_utf8(line);
      text += '\n';
    }
    if (page.ejected_by_form_feed) text += "\f\n";
  }
  return text;
}
