// The in-memory 80 x 25 text screen: code-page-437 bytes with colours, and a cursor.
//
// Every program writes only into this model; a terminal front mirrors it onto a real
// terminal, and tests read its rows back. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/kept_rows.h"
#include "common/print_zone.h"
#include "common/screen_cell.h"
#include "common/screen_grid.h"

struct Screen {
  ScreenGrid cells;  // [row-1][column-1]
  int row = 1;       // cursor row, 1..25
  int column = 1;    // cursor column, 1..80
  // Set after a character went into column 80: the cursor waits at the end of the row,
  // and the next character or line end moves it to column 1 of the next row.
  bool wrap_pending = false;
  bool cursor_visible = true;
  uint8_t foreground = pc_colour::light_grey;
  uint8_t background = 0;
  uint8_t border = 0;
  uint64_t revision = 0;  // grows with every change, so a front can refresh lazily
  KeptRows kept;
  // How many rows back from the live rows 1..24 the shown rows 1..24 stand: 0 shows the
  // live screen. Only a person looking back sets it; writing never depends on it.
  std::size_t rows_back = 0;
};

void screen_set_colours(Screen& screen, uint8_t foreground, uint8_t background, uint8_t border);
// Fills every cell with a blank in the current colours; cursor to row 1, column 1. The
// kept rows are dropped (a cleared screen begins anew) and the live screen is shown.
void screen_clear(Screen& screen);
// Places the cursor; row 1..25, column 1..80 (out-of-range values are clamped).
void screen_locate(Screen& screen, int row, int column);
void screen_show_cursor(Screen& screen, bool visible);

// Writes one character at the cursor and advances, wrapping at column 80 (echo of keys).
void screen_put_char(Screen& screen, uint8_t ch);
// Writes an item (a text or a formatted number): when it does not fit in the rest of the
// row and the cursor is not at column 1, it begins at column 1 of the next row; then its
// characters are written one by one with screen_put_char.
void screen_print(Screen& screen, std::string_view item);
// Line end: column 1 of the next row; past row 24 (or on row 25) rows 1..24 scroll up
// and the cursor stands at column 1 of row 24. Row 25 keeps its text. The row that
// leaves the top is kept (at most kept_rows_limit of them).
void screen_newline(Screen& screen);
// The comma between printed items: the next print zone, at least one column further on;
// past the last zone, column 1 of the next row.
void screen_next_zone(Screen& screen);
// Moves the cursor forward to `column` of this row, writing blanks; when the cursor is
// already past that column, a line end comes first.
void screen_move_to_column(Screen& screen, int column);

// Cursor as the programs read it back (column 80 while a wrap is pending).
int screen_cursor_row(const Screen& screen);
int screen_cursor_column(const Screen& screen);
// The byte shown at a row and column.
uint8_t screen_char_at(const Screen& screen, int row, int column);
// The 80 bytes of a row, CP437, trailing blanks kept.
std::string screen_row_bytes(const Screen& screen, int row);
// A row as UTF-8 text with trailing blanks removed (what tests compare and headless
// runs print).
std::string screen_row_text(const Screen& screen, int row);

// The kept rows: how many, and one of them by index, 0 the oldest.
std::size_t screen_kept_row_count(const Screen& screen);
const ScreenRow& screen_kept_row(const Screen& screen, std::size_t index);

// Shows rows 1..24 as they stood `rows_back` rows before the live ones (clamped to the
// kept rows); 0 shows the live screen again. Row 25 always shows its live text.
void screen_show_rows_back(Screen& screen, std::size_t rows_back);
// What is shown at a row and column: a kept row or a live one while looking back.
const ScreenCell& screen_shown_cell(const Screen& screen, int row, int column);
// A shown row as UTF-8 text with trailing blanks removed.
std::string screen_shown_row_text(const Screen& screen, int row);
// The cursor is drawn only on the live screen.
bool screen_shows_cursor(const Screen& screen);
