#include "tools/velprint/printer_font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// FreeType's library lives as long as the program: faces made from it may be held by
// cairo's caches until the end.
FT_Library freetype_library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
    return made;
  }();
  return library;
}

const cairo_user_data_key_t face_key{};

void release_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

cairo_font_face_t* font_from_file() {
  FT_Library library = freetype_library();
  if (library == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, printer_font_file, 0, &face) != 0) return nullptr;
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face goes when cairo lets go of the font.
  if (cairo_font_face_set_user_data(font, &face_key, face, release_face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(font);
    FT_Done_Face(face);
    return nullptr;
  }
  return font;
}

}  // namespace

cairo_font_face_t* create_printer_font() {
  if (cairo_font_face_t* font = font_from_file()) return font;
  return cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}
