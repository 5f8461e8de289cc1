// The monospace font the printed characters are drawn in: DejaVu Sans Mono, which has the
// box-drawing, block and other code-page-437 glyphs.
#pragma once

#include <cairo.h>

// A cairo font face for the printer font. Loaded from DejaVu Sans Mono's file when it is
// there; otherwise the system's monospace font through fontconfig. The caller owns the
// reference (cairo_font_face_destroy).
cairo_font_face_t* create_printer_font();

// Where DejaVu Sans Mono is installed (Debian fonts-dejavu-core).
inline constexpr const char* printer_font_file =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
