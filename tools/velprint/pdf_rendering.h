// A printed document as a PDF file's bytes, one sheet per printed page.
#pragma once

#include <string>
#include <string_view>

#include "tools/velprint/page_layout.h"
#include "tools/velprint/printed_document.h"

// One sheet of `paper` per page, the form inside `margin_pt` of its edges (page_layout); a
// document without pages gives one blank sheet, so that the file is still a PDF that opens.
// `title` goes into the PDF's information. Throws std::runtime_error when cairo cannot make
// the PDF.
std::string render_pdf(const PrintedDocument& document, Paper paper, double margin_pt,
                       std::string_view title);
