// A cell of the 80 x 25 text screen (a code-page-437 byte and its colours), a row of them,
// and the screen's size.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int scroll_rows = 24;  // rows 1..24 scroll; row 25 is written only by positioning

// PC colours used by the programs.
namespace pc_colour {
inline constexpr uint8_t blue = 1;
inline constexpr uint8_t light_grey = 7;
inline constexpr uint8_t yellow = 14;
}  // namespace pc_colour

struct ScreenCell {
  uint8_t ch = ' ';  // code-page-437 byte
  uint8_t foreground = pc_colour::light_grey;
  uint8_t background = 0;
};

using ScreenRow = std::array<ScreenCell, screen_columns>;
