/*
 * Turns the pages into PDF bytes in memory: cairo passes each chunk it writes to a callback that
 * appends it to a string. One layout, measured with the printer font before the first page, serves
 * every sheet. The string is complete only once the surface is finished, so that comes before the
 * final status check and the return.
 */
#include "tools/velprint/pdf_rendering.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <stdexcept>
#include <string>

#include "tools/velprint/page_drawing.h"
#include "tools/velprint/printer_font.h"

namespace {

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string render_pdf(const PrintedDocument& document, Paper paper, double margin_pt,
                       std::string_view title) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      append_to_string, &bytes, paper_width_pt(paper), paper_height_pt(paper));
  // The copy supplies the terminating NUL that a string_view need not have.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, std::string(title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "velprint");
  cairo_t* cr = cairo_create(surface);
  cairo_font_face_t* font = create_printer_font();
  const PageLayout layout = page_layout(paper, margin_pt, glyph_box_lines(cr, font));

  for (const PrintedPage& page : document.pages) {
    draw_page(cr, page, layout, font);
    cairo_show_page(cr);
  }
  if (document.pages.empty()) cairo_show_page(cr);

  // Read before cairo_destroy, because the context's error state goes with it; finishing may still
  // write and fail, so the surface is asked separately.
  const cairo_status_t drawing = cairo_status(cr);
  cairo_destroy(cr);
  cairo_font_face_destroy(font);
  cairo_surface_finish(surface);
  const cairo_status_t finishing = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (drawing != CAIRO_STATUS_SUCCESS || finishing != CAIRO_STATUS_SUCCESS) {
    const cairo_status_t status = drawing != CAIRO_STATUS_SUCCESS ? drawing : finishing;
    throw std::runtime_error(std::string("cannot draw the PDF: ") + cairo_status_to_string(status));
  }
  return bytes;
}
