// Tests of looking back at the rows that scrolled off the screen: which rows are kept and
// how many, what each key does to the shown rows, and what is shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "common/screen_review.h"
#include "support/test_support.h"

namespace {

std::string line_text(int n) { return "LINE " + std::to_string(n); }

// Lines 1..count, each printed from column 1 and ended: after 24 or more, rows 1..23 hold
// the last 23 lines, row 24 is empty and the rest are kept.
void print_lines(Screen& screen, int count) {
  for (int n = 1; n <= count; ++n) {
    screen_print(screen, line_text(n));
    screen_newline(screen);
  }
}

// Texts of the kept rows, oldest first. Each row's cells are copied into row 1 of a temporary
// Screen, because screen_row_text reads a row of a screen and not a loose row of cells.
std::vector<std::string> kept_texts(const Screen& screen) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < screen_kept_row_count(screen); ++i) {
    Screen one;
    one.cells[0] = screen_kept_row(screen, i);
    texts.push_back(screen_row_text(one, 1));
  }
  return texts;
}

std::vector<std::string> lines(int first, int last) {
  std::vector<std::string> texts;
  for (int n = first; n <= last; ++n) texts.push_back(line_text(n));
  return texts;
}

TEST(ScreenKeptRows, RowsThatLeaveTheTopAreKeptInOrder) {
  // What a sequence of writes leaves in both places: the kept rows, oldest first, and the rows
  // still on the screen. Checking both shows that a row moves from one to the other without being
  // lost or doubled.
  struct Case {
    const char* name;
    std::function<void(Screen&)> write;
    std::vector<std::string> kept;
    std::vector<std::string> live;  // rows 1..25
  };
  // Pads the rows with empty ones up to the given size and puts row25 after them. With size 24 the
  // last text lands on row 25, however few lines are given.
  auto with = [](std::vector<std::string> rows, int size, std::string row25) {
    rows.resize(static_cast<std::size_t>(size));
    rows.push_back(std::move(row25));
    return rows;
  };
  const std::vector<Case> cases = {
      {"23 lines scroll nothing", [](Screen& s) { print_lines(s, 23); }, {}, lines(1, 23)},
      {"the line end of the 24th keeps row 1",
       [](Screen& s) { print_lines(s, 24); },
       {"LINE 1"},
       lines(2, 24)},
      {"an item wrapping past row 24 keeps row 1",
       [](Screen& s) {
         print_lines(s, 23);
         screen_print(s, std::string(100, 'W'));
       },
       {"LINE 1"},
       [] {
         std::vector<std::string> rows = lines(2, 23);
         rows.push_back(std::string(80, 'W'));
         rows.push_back(std::string(20, 'W'));
         return rows;
       }()},
      {"row 25, written by positioning, stays and is never kept",
       [](Screen& s) {
         print_lines(s, 20);
         screen_locate(s, 25, 1);
         screen_print(s, "BOTTOM");
         screen_newline(s);  // on row 25 it scrolls rows 1..24
         screen_newline(s);
       },
       {"LINE 1", "LINE 2"},
       with(lines(3, 20), 24, "BOTTOM")},
      {"overwriting a row by positioning keeps nothing",
       [](Screen& s) {
         // Ten lines do not scroll. OVER replaces just the four letters of LINE on row 1, so the
         // rest of the old text, a blank and the 1, remains.
         print_lines(s, 10);
         screen_locate(s, 1, 1);
         screen_print(s, "OVER");
       },
       {},
       with({"OVER" + std::string(" 1"), "LINE 2", "LINE 3", "LINE 4", "LINE 5", "LINE 6", "LINE 7",
             "LINE 8", "LINE 9", "LINE 10"},
            24, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    c.write(screen);
    EXPECT_EQ(kept_texts(screen), c.kept);
    expect_screen_rows(screen, c.live);
  }
}

TEST(ScreenKeptRows, AtMostTheLast10000AreKept) {
  Screen screen;
  // 10,080 lines: 10,057 leave the top, of which the last 10,000 (58 to 10,057) stay.
  print_lines(screen, 10080);
  ASSERT_EQ(screen_kept_row_count(screen), kept_rows_limit);
  EXPECT_EQ(kept_texts(screen), lines(58, 10057));
  // The oldest shown first, the live rows after the newest.
  screen_show_rows_back(screen, 100000);
  // The request for 100000 rows is cut to the number kept, so a caller can ask for too many and
  // land on the oldest row.
  EXPECT_EQ(screen.rows_back, kept_rows_limit);
  EXPECT_EQ(screen_shown_row_text(screen, 1), "LINE 58");
  // One row back puts the newest kept row on row 1 and moves the first live row down to row 2,
  // with no line missing or repeated where the two meet.
  screen_show_rows_back(screen, 1);
  EXPECT_EQ(screen_shown_row_text(screen, 1), "LINE 10057");
  EXPECT_EQ(screen_shown_row_text(screen, 2), "LINE 10058");
}

TEST(ScreenKeptRows, ClearingBeginsANewScreenWithNoneKept) {
  Screen screen;
  // 73 lines leave 50 rows kept, so the 30 rows back are a real position. Clearing must reset it
  // too, or it would point at rows that are gone.
  print_lines(screen, 73);
  screen_show_rows_back(screen, 30);
  screen_clear(screen);
  EXPECT_EQ(screen_kept_row_count(screen), 0u);
  EXPECT_EQ(screen.rows_back, 0u);
  print_lines(screen, 25);
  EXPECT_EQ(kept_texts(screen), lines(1, 2));
}

TEST(ScreenReview, WhatEachKeyDoes) {
  // One key pressed at a known position. The taken flag and the new position are separate results:
  // a key that is not taken still brings the view back to the live rows.
  struct Case {
    const char* name;
    int lines;  // printed first: lines - 23 are kept
    std::size_t rows_back;
    Key key;
    bool taken;
    std::size_t rows_back_after;
  };
  const Key page_up = extended_key(scan_code::page_up);
  const Key page_down = extended_key(scan_code::page_down);
  const Key home = extended_key(scan_code::home);
  const Key end = extended_key(scan_code::end);
  const std::vector<Case> cases = {
      {"PgUp goes a page of 24 rows back", 73, 0, page_up, true, 24},
      {"PgUp stops at the oldest kept row", 73, 40, page_up, true, 50},
      {"PgDn goes a page forward", 73, 50, page_down, true, 26},
      {"PgDn stops at the live rows", 73, 10, page_down, true, 0},
      {"Home goes to the oldest kept row", 73, 3, home, true, 50},
      {"End goes to the live rows", 73, 30, end, true, 0},
      {"with nothing kept PgUp is still taken and moves nothing", 20, 0, page_up, true, 0},
      {"a typed character brings back the live rows", 73, 30, Key{'x', false}, false, 0},
      {"Enter brings back the live rows", 73, 30, Key{key_code::enter, false}, false, 0},
      {"another extended key is not taken", 73, 30, extended_key(scan_code::up), false, 0},
      {"F1 is not taken", 73, 30, extended_key(scan_code::f1), false, 0},
      // Code 73 as a typed character ("I") is no PgUp.
      {"the character I is not PgUp", 73, 0, Key{scan_code::page_up, false}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    print_lines(screen, c.lines);
    screen_show_rows_back(screen, c.rows_back);
    EXPECT_EQ(screen_review_key(screen, c.key), c.taken);
    EXPECT_EQ(screen.rows_back, c.rows_back_after);
  }
}

TEST(ScreenReview, ShownRowsAreTheKeptRowsFollowedByTheLiveOnes) {
  Screen screen;
  print_lines(screen, 73);  // LINE 1..50 kept, 51..73 on rows 1..23
  screen_locate(screen, 25, 27);
  screen_print(screen, "HIT ANY KEY TO CONTINUE.");
  // Taken before any looking back, to compare with after each move: the position changes what is
  // shown, never the live rows themselves.
  const std::vector<std::string> live = screen_text_rows(screen);
  const std::string row25 = std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.";
  struct Case {
    std::size_t rows_back;
    std::vector<std::string> shown;
  };
  // Row 25 is outside the part that moves. Just rows 1..24 look back, so the prompt stays visible
  // at every position.
  auto with_row25 = [&row25](std::vector<std::string> rows) {
    rows.push_back(row25);
    return rows;
  };
  std::vector<std::string> live_rows = lines(51, 73);
  live_rows.push_back("");
  const std::vector<Case> cases = {
      {50, with_row25(lines(1, 24))},
      {10, with_row25(lines(41, 64))},
      {1, with_row25(lines(50, 73))},
      {0, with_row25(live_rows)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows_back);
    screen_show_rows_back(screen, c.rows_back);
    expect_screen_rows(shown_text_rows(screen), c.shown);
    // The cursor belongs to the live rows, so it is hidden as soon as the view is even one row
    // back.
    EXPECT_EQ(screen_shows_cursor(screen), c.rows_back == 0);
    EXPECT_EQ(screen_text_rows(screen), live) << "the live rows stay as they are";
  }
}

TEST(ScreenReview, LookingBackIsAChangeTheFrontRedraws) {
  Screen screen;
  print_lines(screen, 30);
  const uint64_t before = screen.revision;
  screen_show_rows_back(screen, 5);
  EXPECT_GT(screen.revision, before);
  // The second call asks for the position already shown, so the revision must stay the same; it
  // rises only when the view really moves.
  const uint64_t moved = screen.revision;
  screen_show_rows_back(screen, 5);
  EXPECT_EQ(screen.revision, moved) << "no move, no redraw";
}

}  // namespace
