// The colours and sizes of the graphs, shared by the SVG and the PNG so that both look alike.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "graphs/graph_geometry.h"

struct Rgb {
  double r, g, b;  // 0..1
};

namespace graph_style {
inline constexpr Rgb background{1.0, 1.0, 1.0};
inline constexpr Rgb night{0.847, 0.871, 0.925};     // #d8deec
inline constexpr Rgb twilight{0.925, 0.937, 0.965};  // #eceff6
inline constexpr Rgb window{0.957, 0.773, 0.259};    // #f4c542, laid over at window_opacity
inline constexpr double window_opacity = 0.35;
inline constexpr Rgb grid{0.85, 0.85, 0.85};
inline constexpr Rgb axis{0.2, 0.2, 0.2};
inline constexpr Rgb curve{0.122, 0.373, 0.749};  // #1f5fbf
inline constexpr Rgb zero{0.3, 0.3, 0.3};
inline constexpr Rgb threshold{0.816, 0.439, 0.0};  // #d07000
inline constexpr Rgb high{0.753, 0.224, 0.169};     // #c0392b
inline constexpr Rgb low{0.173, 0.498, 0.173};      // #2c7f2c
inline constexpr Rgb slack{0.478, 0.31, 0.69};      // #7a4fb0
inline constexpr Rgb moon{0.35, 0.35, 0.35};
inline constexpr Rgb text{0.1, 0.1, 0.1};
inline constexpr Rgb readings{0.6, 0.6, 0.6};      // #999999
inline constexpr Rgb residual{0.816, 0.439, 0.0};  // #d07000
inline constexpr double curve_width = 2.0;
inline constexpr double mark_radius = 3.5;
inline constexpr double phase_radius = 6.0;
inline constexpr double font_size = 11.0;
inline constexpr double title_size = 15.0;
}  // namespace graph_style

// The colour of a high (or flood), a low (or ebb) or a slack mark and its label.
inline Rgb mark_colour(MarkKind kind) {
  switch (kind) {
    case MarkKind::high:
    case MarkKind::flood:
      return graph_style::high;
    case MarkKind::low:
    case MarkKind::ebb:
      return graph_style::low;
    case MarkKind::slack:
      return graph_style::slack;
  }
  return graph_style::text;
}

// The colour of an overlay curve by its class: readings grey, a residual orange.
inline Rgb overlay_colour(const std::string& css_class) {
  return css_class == "residual" ? graph_style::residual : graph_style::readings;
}
inline constexpr double overlay_width = 1.2;

// "#rrggbb" of a colour.
inline std::string css_colour(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x",
                static_cast<unsigned>(std::lround(c.r * 255)) & 255u,
                static_cast<unsigned>(std::lround(c.g * 255)) & 255u,
                static_cast<unsigned>(std::lround(c.b * 255)) & 255u);
  return text;
}
