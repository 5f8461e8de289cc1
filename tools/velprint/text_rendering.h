// A printed document as UTF-8 text for a terminal, a pager or a text file.
#pragma once

#include <string>

#include "tools/velprint/printed_document.h"

// Each line as UTF-8 (CP437 mapped to Unicode) ending in "\n"; each form feed that ejected a
// page as a line holding only a form-feed character, so that pagers and pr see the pages.
// A page that ended because it filled the form gets no mark: the text runs on, as on
// continuous paper.
std::string document_text(const PrintedDocument& document);
