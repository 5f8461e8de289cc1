// The size of a line of the graphs' text (DejaVu Sans) as cairo lays it out, so that labels
// can be placed where they do not touch one another and do not leave the picture.
#pragma once

#include <string>

struct TextBox {
  double x0, y0, x1, y1;  // pixels, y downwards
};

// The advance width in pixels of `text` at `size_px`, bold or not.
double text_width(const std::string& text, double size_px, bool bold = false);

// The box of a line of text whose baseline passes through (x, y), anchored at its start
// (anchor 0), middle (0.5) or end (1): the font's ascent above the baseline, its descent below.
TextBox text_box(const std::string& text, double x, double y, double anchor, double size_px,
                 bool bold = false);

// Whether two boxes share more than their edges.
bool boxes_overlap(const TextBox& a, const TextBox& b);
