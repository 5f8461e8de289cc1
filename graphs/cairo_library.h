// cairo as the graphs use it, loaded only when a graph is drawn or its text measured: a
// prediction that makes no picture never loads cairo nor what it pulls in (pixman, X11 and
// xcb, fontconfig, FreeType, libpng ...), about twenty shared libraries whose loading and
// relocation would otherwise be most of a short run's start-up.
//
// The choice: the library is opened with dlopen by its Debian soname, libcairo.so.2 (the
// ABI's major version, unchanged since cairo 1.0), at the first call of cairo(), and its
// functions looked up once; the handle is kept for the program's life. The headers are
// cairo's own, so the pointers have cairo's exact types. The package still depends on
// libcairo2 (velprint links it, and dpkg-shlibdeps lists it).
#pragma once

#include <cairo.h>

// Each cairo function the graphs call, without its "cairo_" prefix.
// clang-format off
#define VELMAR_CAIRO_FUNCTIONS(F) \
  F(arc) \
  F(create) \
  F(destroy) \
  F(fill) \
  F(fill_preserve) \
  F(font_extents) \
  F(font_options_create) \
  F(font_options_destroy) \
  F(font_options_set_hint_metrics) \
  F(font_options_set_hint_style) \
  F(image_surface_create) \
  F(line_to) \
  F(move_to) \
  F(new_path) \
  F(paint) \
  F(rectangle) \
  F(select_font_face) \
  F(set_dash) \
  F(set_font_options) \
  F(set_font_size) \
  F(set_line_join) \
  F(set_line_width) \
  F(set_source_rgb) \
  F(set_source_rgba) \
  F(show_text) \
  F(status_to_string) \
  F(stroke) \
  F(surface_destroy) \
  F(surface_flush) \
  F(surface_write_to_png_stream) \
  F(text_extents)
// clang-format on

struct CairoLibrary {
#define VELMAR_CAIRO_POINTER(name) decltype(&::cairo_##name) name = nullptr;
  VELMAR_CAIRO_FUNCTIONS(VELMAR_CAIRO_POINTER)
#undef VELMAR_CAIRO_POINTER
};

// The library, loaded at the first call; throws std::runtime_error (saying what the loader
// said) when it cannot be loaded or lacks a function.
const CairoLibrary& cairo();
