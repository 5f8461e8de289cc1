// velmar's start-up and notice screens on the in-memory screen, driven by scripted keys.
#include "velmar/startup_screens.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "velmar/first_screens_rows.h"

TEST(StartupScreen, FramedBannerVersionDisclaimerAndPromptInYellowOnBlue) {
  ScriptedKeys script;
  // The extended key is queued ahead of "x", so if it were read as two key presses, "x" would be
  // consumed as well.
  script.keys.push_back(extended_key(scan_code::f1));  // one key press, extended
  type_text(script, "x");
  Console console = scripted_console(script);
  show_startup_screen(console);

  expect_screen_rows(console.screen, first_screens::startup_rows());
  EXPECT_EQ(console.screen.border, pc_colour::blue);
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      // Rows and columns count from 1 as on the screen, while the cell array counts from 0: row
      // 25, column 80 is cells[24][79].
      const ScreenCell& cell = console.screen.cells[row - 1][column - 1];
      ASSERT_EQ(cell.foreground, pc_colour::yellow) << "row " << row << " column " << column;
      ASSERT_EQ(cell.background, pc_colour::blue) << "row " << row << " column " << column;
    }
  }
  // The prompt ends without a line end; the extended key was the one key awaited.
  EXPECT_EQ(screen_cursor_row(console.screen), 25);
  EXPECT_EQ(screen_cursor_column(console.screen), 52);
  ASSERT_EQ(script.keys.size(), 1u);
  // Only a lower bound, so the screen may be shown more than once.
  EXPECT_GE(script.shows, 1);
}

TEST(StartupScreen, BannerUsesOnlyBlockCharactersFromColumn12ToColumn75) {
  ScriptedKeys script;
  type_text(script, " ");
  Console console = scripted_console(script);
  show_startup_screen(console);
  bool starts_at_12 = false;
  for (int row = 3; row <= 7; ++row) {
    for (int column = 6; column <= 75; ++column) {
      uint8_t ch = screen_char_at(console.screen, row, column);
      // In code page 437 these are the full block, the lower half and the upper half; columns 6 to
      // 11 must stay blank.
      bool block = ch == 219 || ch == 220 || ch == 223;
      EXPECT_TRUE(ch == ' ' || (block && column >= 12)) << "row " << row << " column " << column;
      starts_at_12 = starts_at_12 || (column == 12 && block);
    }
    // 186 is the double vertical line of code page 437, the frame's right side.
    EXPECT_EQ(screen_char_at(console.screen, row, 76), 186) << "row " << row;
  }
  // Blanks pass the loop's check, so without this an empty or right-shifted banner would pass too.
  EXPECT_TRUE(starts_at_12);
}

TEST(NoticeScreen, ReplacesTheStartUpScreenAndWaitsForAKey) {
  ScriptedKeys script;
  // One Return for each screen; a key left at the end means one did not wait.
  type_text(script, "\r\r");
  Console console = scripted_console(script);
  show_startup_screen(console);
  show_notice_screen(console);
  expect_screen_rows(console.screen, first_screens::notice_rows());
  EXPECT_EQ(console.screen.cells[0][0].background, pc_colour::blue);
  EXPECT_EQ(screen_cursor_row(console.screen), 25);
  EXPECT_EQ(screen_cursor_column(console.screen), 52);
  EXPECT_TRUE(script.keys.empty());
}
