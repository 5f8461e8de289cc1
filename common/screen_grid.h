// The 25 rows of cells of the screen, indexed [row-1][column-1]; rows 1..24 are a ring, so
// that scrolling them up by one moves the ring's start instead of 23 rows of cells.
#pragma once

#include <array>
#include <cstddef>

#include "common/screen_cell.h"

struct ScreenGrid {
  std::array<ScreenRow, screen_rows> storage{};  // rows 1..24 from `first`, then row 25
  std::size_t first = 0;                         // where row 1 is stored

  ScreenRow& operator[](std::size_t index) { return storage[stored_at(index)]; }
  const ScreenRow& operator[](std::size_t index) const { return storage[stored_at(index)]; }
  std::size_t stored_at(std::size_t index) const {
    if (index >= scroll_rows) return index;
    const std::size_t at = first + index;
    return at >= scroll_rows ? at - scroll_rows : at;
  }
};

// Rows 1..24 move up by one: row 1 becomes row 24 (its cells left for the caller to blank).
inline void rotate_scroll_rows(ScreenGrid& grid) {
  grid.first = grid.first + 1 == scroll_rows ? 0 : grid.first + 1;
}
