// Tests of the screen model: the item rule, line ends, print zones, moving to a column,
// scrolling with row 25 kept, cursor read-back, colours and read-back of bytes.
#include "common/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Drives a fresh Screen through the screen_* calls and compares its rows, cursor and cells with
// expected values, mostly from tables whose cases run one by one under a SCOPED_TRACE. Calls count
// rows and columns from 1, while the cells array counts from 0. Many cases turn on a full row:
// after 80 characters the cursor still reads column 80, and the move to the next row waits for the
// next output. The helper here builds the runs of characters that bring the cursor to a chosen
// column; a count of 0 gives an empty string.
std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

struct ItemCase {
  const char* name;
  std::string before;  // printed first, as one item from column 1
  std::string item;
  std::vector<std::string> rows;
  // Reads column 80 in two different states: 79 characters printed, with one cell still free, or
  // 80 printed, with the wrap pending.
  Cursor cursor;
};

// An item goes whole to the next row when it would pass column 80: 70 + 10 characters fit, 71 + 10
// do not. One longer than a row still starts on a fresh row, then breaks every 80 characters, so
// 100 characters from column 6 leave row 1 at "12345" and end at row 3, column 21.
TEST(ScreenItems, ItemThatDoesNotFitStartsOnTheNextRow) {
  const std::vector<ItemCase> cases = {
      {"fills the row exactly",
       repeat('A', 70),
       "0123456789",
       {repeat('A', 70) + "0123456789"},
       {1, 80}},
      {"one too long", repeat('A', 71), "0123456789", {repeat('A', 71), "0123456789"}, {2, 11}},
      {"longer than a row from column 1",
       "",
       repeat('B', 100),
       {repeat('B', 80), repeat('B', 20)},
       {2, 21}},
      {"longer than a row from column 6",
       "12345",
       repeat('B', 100),
       {"12345", repeat('B', 80), repeat('B', 20)},
       {3, 21}},
      {"after a full row", repeat('A', 80), "X", {repeat('A', 80), "X"}, {2, 2}},
      {"empty item changes nothing", repeat('A', 79), "", {repeat('A', 79)}, {1, 80}},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen_print(screen, c.before);
    screen_print(screen, c.item);
    expect_screen_rows(screen, c.rows);
    expect_cursor(screen, c.cursor);
  }
}

TEST(ScreenItems, EightyCharactersAndALineEndTakeOneRow) {
  Screen screen;
  screen_print(screen, repeat('A', 80));
  expect_cursor(screen, {1, 80});  // waits at the end of the row
  // If the 80th character had wrapped at once, this line end would go to row 3 and leave row 2
  // empty.
  screen_newline(screen);
  expect_cursor(screen, {2, 1});
  screen_print(screen, "B");
  expect_screen_rows(screen, {repeat('A', 80), "B"});
}

// Single characters are not held together as an item is: A and B take columns 79 and 80 and only C
// wraps. Printed as one item, "ABC" would need column 81 and move whole to row 2.
TEST(ScreenItems, EchoedCharactersWrapOneByOne) {
  Screen screen;
  screen_print(screen, repeat('P', 78));
  for (char c : std::string("ABC")) screen_put_char(screen, static_cast<uint8_t>(c));
  expect_screen_rows(screen, {repeat('P', 78) + "AB", "C"});
  expect_cursor(screen, {2, 2});
}

struct ZoneCase {
  int start_column;  // cursor placed by printing start_column - 1 characters
  Cursor after;
};

// Zones are 14 columns wide and start at 1, 15, 29, 43, 57 and 71. A cursor already on a zone's
// start moves on to the following one (15 to 29), and from 71 onwards the next zone is column 1 of
// the next row. With a wrap pending the result is also column 1 of row 2, not column 15.
TEST(ScreenZones, CommaGoesToTheNextZoneAtLeastOneColumnOn) {
  const std::vector<ZoneCase> cases = {
      {1, {1, 15}},  {2, {1, 15}},  {14, {1, 15}}, {15, {1, 29}}, {28, {1, 29}},
      {57, {1, 71}}, {70, {1, 71}}, {71, {2, 1}},  {75, {2, 1}},  {81, {2, 1}},  // 81: wrap pending
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.start_column));
    Screen screen;
    screen_print(screen, repeat('x', c.start_column - 1));
    screen_next_zone(screen);
    expect_cursor(screen, c.after);
  }
}

TEST(ScreenZones, ZonesAreFilledWithBlanks) {
  Screen screen;
  screen_print(screen, "AB");
  screen_next_zone(screen);
  screen_print(screen, "12345678901234");  // fills its zone: the cursor stands at 29
  // Column 29 is itself a zone start, so this skips the whole zone 29 to 42 and C lands in column
  // 43.
  screen_next_zone(screen);
  screen_print(screen, "C");
  expect_screen_rows(screen, {"AB            12345678901234              C"});
  expect_cursor(screen, {1, 44});
}

struct MoveCase {
  const char* name;
  int start_column;  // printed start_column - 1 '.' characters first
  int target;
  std::vector<std::string> rows;  // after printing "X" at the new position
};

// Moving forward fills the gap with blanks: from column 3 to 10 that is seven. A target behind the
// cursor is reached on the next row instead. A pending wrap counts as being past column 80, so
// even target 80 needs a new row.
TEST(ScreenMoveToColumn, MovesForwardOrStartsANewRow) {
  const std::vector<MoveCase> cases = {
      {"forward", 3, 10, {"..       X"}},
      {"already there", 10, 10, {".........X"}},
      {"past it", 20, 10, {repeat('.', 19), "         X"}},
      {"column 80 with a wrap pending", 81, 80, {repeat('.', 80), repeat(' ', 79) + "X"}},
      {"to column 80", 1, 80, {repeat(' ', 79) + "X"}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen_print(screen, repeat('.', c.start_column - 1));
    screen_move_to_column(screen, c.target);
    // With a wrap pending the column reads 80 before and after the move, so only the row
    // comparison below shows that a new row was started.
    EXPECT_EQ(screen_cursor_column(screen), c.target);
    screen_print(screen, "X");
    expect_screen_rows(screen, c.rows);
  }
}

TEST(ScreenScrolling, LineEndsBelowRow24ScrollAndKeepRow25) {
  Screen screen;
  screen_locate(screen, 25, 1);
  screen_print(screen, "STATUS");
  screen_locate(screen, 1, 1);
  // L24 is printed on row 24, and its line end is the one that scrolls: L1 leaves the top, L24
  // moves up to row 23 and row 24 becomes blank.
  for (int n = 1; n <= 24; ++n) {
    screen_print(screen, "L" + std::to_string(n));
    screen_newline(screen);
  }
  std::vector<std::string> want;
  for (int n = 2; n <= 24; ++n) want.push_back("L" + std::to_string(n));
  want.push_back("");
  want.push_back("STATUS");
  expect_screen_rows(screen, want);
  expect_cursor(screen, {24, 1});
}

// Leaving row 25, by a line end or by running past its last column, scrolls rows 1 to 24 and puts
// the cursor on row 24; row 25 itself stays.
TEST(ScreenScrolling, Row25IsWrittenOnlyByPositioning) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> after_row25_text;
    std::string row24;
    std::string row25;
    Cursor cursor;
  };
  const std::vector<Case> cases = {
      {"line end from row 25", [](Screen& s) { screen_newline(s); }, "", "BOTTOM", {24, 1}},
      {"text past column 80 of row 25",
       [](Screen& s) {
         screen_locate(s, 25, 80);
         // Y fills the last cell without scrolling. The wrap stays pending until Z, which scrolls
         // and lands in row 24, column 1.
         screen_print(s, "Y");
         screen_print(s, "Z");
       },
       "Z",
       "BOTTOM" + repeat(' ', 73) + "Y",
       {24, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen_print(screen, "TOP");
    screen_locate(screen, 2, 1);
    screen_print(screen, "SECOND");
    screen_locate(screen, 25, 1);
    screen_print(screen, "BOTTOM");
    c.after_row25_text(screen);
    std::vector<std::string> want(static_cast<size_t>(screen_rows));
    want[0] = "SECOND";  // rows 1..24 went up by one
    want[23] = c.row24;
    want[24] = c.row25;
    expect_screen_rows(screen, want);
    expect_cursor(screen, c.cursor);
  }
}

// Row and column are clamped separately, each to its nearest limit: row 0 becomes 1 while column
// 99 becomes 80.
TEST(ScreenCursor, LocateClampsAndReadsBack) {
  const std::vector<std::pair<Cursor, Cursor>> cases = {
      {{5, 17}, {5, 17}}, {{25, 80}, {25, 80}}, {{0, 99}, {1, 80}}, {{30, -5}, {25, 1}}};
  for (const auto& [asked, want] : cases) {
    Screen screen;
    screen_locate(screen, asked.row, asked.column);
    expect_cursor(screen, want);
  }
}

TEST(ScreenColours, CellsTakeTheColoursInForceWhenWritten) {
  Screen screen;
  screen_set_colours(screen, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
  screen_print(screen, "OLD");
  screen_clear(screen);
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const ScreenCell& cell =
          screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
      // ASSERT stops at the first wrong cell, where EXPECT could report a failure for every cell
      // of the screen.
      ASSERT_EQ(cell.ch, ' ');
      ASSERT_EQ(cell.foreground, pc_colour::yellow);
      ASSERT_EQ(cell.background, pc_colour::blue);
    }
  }
  expect_cursor(screen, {1, 1});
  screen_set_colours(screen, pc_colour::light_grey, 0, pc_colour::blue);
  screen_print(screen, "A");
  EXPECT_EQ(screen.cells[0][0].foreground, pc_colour::light_grey);
  EXPECT_EQ(screen.cells[0][0].background, 0);
  // Changing colours does not repaint: this cell keeps the yellow it got from the clear. The row 1
  // checks must come before the scroll below, which moves that row off the screen.
  EXPECT_EQ(screen.cells[0][1].foreground, pc_colour::yellow);
  // A row brought in by scrolling is blank in the colours in force.
  screen_locate(screen, 24, 1);
  screen_newline(screen);
  EXPECT_EQ(screen.cells[23][5].background, 0);
  // The former row 24, now row 23, carries its blue background up with it.
  EXPECT_EQ(screen.cells[22][5].background, pc_colour::blue);
}

// Each change runs on its own new screen, and only an increase is required, so one call may raise
// the count by more than one. A new function that alters the screen needs its own entry in the
// table.
TEST(ScreenRevision, EveryChangeIsCounted) {
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> changes = {
      {"put_char", [](Screen& s) { screen_put_char(s, 'A'); }},
      {"print", [](Screen& s) { screen_print(s, "AB"); }},
      {"newline", [](Screen& s) { screen_newline(s); }},
      {"locate", [](Screen& s) { screen_locate(s, 3, 3); }},
      {"clear", [](Screen& s) { screen_clear(s); }},
      {"colours", [](Screen& s) { screen_set_colours(s, 14, 1, 1); }},
      {"cursor", [](Screen& s) { screen_show_cursor(s, false); }},
      {"zone", [](Screen& s) { screen_next_zone(s); }},
      {"column", [](Screen& s) { screen_move_to_column(s, 9); }},
  };
  for (const auto& [name, change] : changes) {
    Screen screen;
    uint64_t before = screen.revision;
    change(screen);
    EXPECT_GT(screen.revision, before) << name;
  }
}

TEST(ScreenReadBack, BytesAndTextOfARow) {
  Screen screen;
  screen_locate(screen, 3, 1);
  // Seven bytes, one cell each, so 73 blanks complete the row. The space after \xBB also ends the
  // escape; a digit directly after it would be read as part of the hex number.
  screen_print(screen, "\xC9\xCD\xBB 12\xF8");
  EXPECT_EQ(screen_char_at(screen, 3, 1), 0xC9);
  EXPECT_EQ(screen_char_at(screen, 3, 7), 0xF8);
  EXPECT_EQ(screen_char_at(screen, 3, 8), ' ');
  EXPECT_EQ(screen_row_bytes(screen, 3), "\xC9\xCD\xBB 12\xF8" + repeat(' ', 73));
  // The text form turns the bytes into their code page 437 glyphs in UTF-8 and drops trailing
  // blanks; the full form below keeps them.
  EXPECT_EQ(screen_row_text(screen, 3), "╔═╗ 12°");
  EXPECT_EQ(screen_row_full(screen, 3), "╔═╗ 12°" + repeat(' ', 73));
}

}  // namespace
