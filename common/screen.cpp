#include "common/screen.h"

#include <algorithm>
#include <cstring>

#include "common/cp437.h"

namespace {

ScreenCell& cell_at(Screen& screen, int row, int column) {
  return screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

ScreenCell blank_cell(const Screen& screen) {
  return ScreenCell{' ', screen.foreground, screen.background};
}

// The column the next character goes to: 81 while a wrap is pending.
int next_column(const Screen& screen) {
  return screen.wrap_pending ? screen_columns + 1 : screen.column;
}

// UTF-8 text of 80 bytes with trailing blanks removed.
std::string trimmed_text(const std::string& bytes) {
  std::string text = cp437_to_utf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Fills a row with one cell, eight cells (three words) at a time rather than a cell (three
// byte stores) at a time: a scroll blanks a row for every line of a report.
void fill_row(ScreenRow& row, ScreenCell cell) {
  static_assert(sizeof(ScreenRow) == 10 * 3 * sizeof(uint64_t));
  std::array<ScreenCell, 8> eight;
  eight.fill(cell);
  std::array<uint64_t, 3> words;
  std::memcpy(words.data(), eight.data(), sizeof words);
  auto* bytes = reinterpret_cast<unsigned char*>(row.data());
  for (std::size_t group = 0; group < 10; ++group)
    std::memcpy(bytes + 24 * group, words.data(), 24);
}

// Rows 1..24 move up by one, row 1 into the kept rows; row 24 becomes blank in the current
// colours; row 25 stays.
void scroll_up(Screen& screen) {
  keep_row(screen.kept, screen.cells[0]);
  rotate_scroll_rows(screen.cells);
  fill_row(screen.cells[scroll_rows - 1], blank_cell(screen));
}

}  // namespace

void screen_set_colours(Screen& screen, uint8_t foreground, uint8_t background, uint8_t border) {
  screen.foreground = foreground;
  screen.background = background;
  screen.border = border;
  ++screen.revision;
}

void screen_clear(Screen& screen) {
  for (auto& row : screen.cells.storage) row.fill(blank_cell(screen));
  clear_kept_rows(screen.kept);
  screen.rows_back = 0;
  screen.row = 1;
  screen.column = 1;
  screen.wrap_pending = false;
  ++screen.revision;
}

void screen_locate(Screen& screen, int row, int column) {
  screen.row = std::clamp(row, 1, screen_rows);
  screen.column = std::clamp(column, 1, screen_columns);
  // A pending wrap is dropped, so text ending in column 80 of row 25 causes no scroll when the
  // cursor is placed elsewhere next.
  screen.wrap_pending = false;
  ++screen.revision;
}

void screen_show_cursor(Screen& screen, bool visible) {
  screen.cursor_visible = visible;
  ++screen.revision;
}

void screen_newline(Screen& screen) {
  // The line end uses up a pending wrap: after exactly 80 characters it moves down one row, not
  // two.
  screen.wrap_pending = false;
  screen.column = 1;
  if (screen.row < scroll_rows) {
    ++screen.row;
  } else {
    // On row 24, and on row 25 (reached only by positioning), the line end scrolls the
    // upper 24 rows and the cursor lands on row 24; row 25 keeps its text.
    scroll_up(screen);
    screen.row = scroll_rows;
  }
  ++screen.revision;
}

void screen_put_char(Screen& screen, uint8_t ch) {
  if (screen.wrap_pending) screen_newline(screen);
  cell_at(screen, screen.row, screen.column) = ScreenCell{ch, screen.foreground, screen.background};
  if (screen.column == screen_columns) {
    screen.wrap_pending = true;
  } else {
    ++screen.column;
  }
  ++screen.revision;
}

void screen_print(Screen& screen, std::string_view item) {
  if (item.empty()) return;
  // Ten characters at column 75 would reach column 84, so they start on the next row; an item
  // longer than 80 is still split by the loop.
  if (item_starts_new_line(next_column(screen), item.size(), screen_columns))
    screen_newline(screen);
  // Character by character as screen_put_char would put them, a row's worth at a time: the
  // run that reaches at most column 80, then the wrap to the next row.
  while (!item.empty()) {
    if (screen.wrap_pending) screen_newline(screen);
    const size_t room = static_cast<size_t>(screen_columns - screen.column + 1);
    const size_t count = std::min(room, item.size());
    ScreenCell* cell = &cell_at(screen, screen.row, screen.column);
    for (size_t i = 0; i < count; ++i)
      cell[i] = ScreenCell{static_cast<uint8_t>(item[i]), screen.foreground, screen.background};
    screen.column += static_cast<int>(count);
    if (screen.column > screen_columns) {
      screen.column = screen_columns;
      screen.wrap_pending = true;
    }
    screen.revision += count;
    item.remove_prefix(count);
  }
}

void screen_next_zone(Screen& screen) {
  const int target = next_zone_column(next_column(screen));
  if (target == 0) {
    screen_newline(screen);
    return;
  }
  while (screen.column < target) screen_put_char(screen, ' ');
}

void screen_move_to_column(Screen& screen, int column) {
  int target = std::clamp(column, 1, screen_columns);
  // From column 30 to column 10 the line end comes first, then nine blanks. The blanks stop short
  // of the target, so even a move to column 80 leaves no wrap pending.
  if (next_column(screen) > target) screen_newline(screen);
  while (screen.column < target) screen_put_char(screen, ' ');
}

int screen_cursor_row(const Screen& screen) { return screen.row; }

int screen_cursor_column(const Screen& screen) { return screen.column; }

uint8_t screen_char_at(const Screen& screen, int row, int column) {
  if (row < 1 || row > screen_rows || column < 1 || column > screen_columns) return ' ';
  return screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].ch;
}

std::string screen_row_bytes(const Screen& screen, int row) {
  std::string bytes(screen_columns, ' ');
  if (row < 1 || row > screen_rows) return bytes;
  for (int column = 1; column <= screen_columns; ++column) {
    bytes[static_cast<size_t>(column - 1)] = static_cast<char>(screen_char_at(screen, row, column));
  }
  return bytes;
}

std::string screen_row_text(const Screen& screen, int row) {
  return trimmed_text(screen_row_bytes(screen, row));
}

std::size_t screen_kept_row_count(const Screen& screen) { return screen.kept.count; }

const ScreenRow& screen_kept_row(const Screen& screen, std::size_t index) {
  return kept_row(screen.kept, index);
}

void screen_show_rows_back(Screen& screen, std::size_t rows_back) {
  const std::size_t clamped = std::min(rows_back, screen_kept_row_count(screen));
  if (clamped == screen.rows_back) return;
  screen.rows_back = clamped;
  ++screen.revision;
}

const ScreenCell& screen_shown_cell(const Screen& screen, int row, int column) {
  static const ScreenCell outside{};
  if (row < 1 || row > screen_rows || column < 1 || column > screen_columns) return outside;
  const auto column_index = static_cast<size_t>(column - 1);
  if (row > scroll_rows || screen.rows_back == 0) {
    return screen.cells[static_cast<size_t>(row - 1)][column_index];
  }
  // The kept rows followed by the live rows 1..24 make one sequence; the shown rows are
  // the 24 that end `rows_back` rows before its end.
  const std::size_t kept = screen_kept_row_count(screen);
  // With 100 kept rows and rows_back 10, row 1 is position 90, a kept row; row 11 is position 100,
  // live row 1; row 24 is position 113, live row 14. rows_back is at most the kept count, so the
  // subtraction cannot go below 0.
  const std::size_t position = kept - screen.rows_back + static_cast<size_t>(row - 1);
  if (position < kept) return screen_kept_row(screen, position)[column_index];
  return screen.cells[position - kept][column_index];
}

std::string screen_shown_row_text(const Screen& screen, int row) {
  std::string bytes(screen_columns, ' ');
  for (int column = 1; column <= screen_columns; ++column) {
    bytes[static_cast<size_t>(column - 1)] =
        static_cast<char>(screen_shown_cell(screen, row, column).ch);
  }
  return trimmed_text(bytes);
}

bool screen_shows_cursor(const Screen& screen) {
  return screen.cursor_visible && screen.rows_back == 0;
}
