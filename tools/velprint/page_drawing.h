// Draws one printed page onto a cairo surface: characters as glyphs of the printer font,
// the box-drawing and block characters as lines and filled rectangles that meet edge to
// edge, so that a plot's curve reads as a curve and its frame and grid lines are closed
// and straight.
#pragma once

#include <cairo.h>

#include "tools/velprint/page_layout.h"
#include "tools/velprint/printed_document.h"

// Draws in black on whatever the surface holds (a PDF page is white). `font` is the
// printer font (create_printer_font).
void draw_page(cairo_t* cr, const PrintedPage& page, const PageLayout& layout,
               cairo_font_face_t* font);

// How tall the box of `font` (its ascent and descent) is when drawn as on a page, where its
// advance is one cell's width, in lines (cell heights); the same at every scale. More than
// one means the box stands out of its cell.
double glyph_box_lines(cairo_t* cr, cairo_font_face_t* font);
