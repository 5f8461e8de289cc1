// velmar's first screens as a user meets them: in a real terminal (tmux) and headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/first_screens_rows.h"

namespace {
std::string velmar_path() { return built_program("velmar").string(); }

// Waits until the pane shows the whole of `want` (a screen is drawn in several writes),
// then compares row by row.
void expect_screen(TmuxSession& tmux, const std::vector<std::string>& want) {
  tmux.wait_for([&want](const TmuxSession::Rows& rows) { return rows == want; });
  expect_screen_rows(tmux.rows(), want);
}
}  // namespace

TEST(VelmarTerminal, ShowsStartUpThenNoticeScreenAndWaitsForAKeyOnEach) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  TmuxSession tmux = TmuxSession::start_program({velmar_path()}, options);
  expect_screen(tmux, first_screens::startup_rows());
  // The cursor waits after the prompt on row 25 (tmux counts from 0).
  EXPECT_EQ(tmux.pane_format("#{cursor_y} #{cursor_x}"), "24 51");

  tmux.send_keys({"F1"});  // an extended key counts as any key
  expect_screen(tmux, first_screens::notice_rows());
}

TEST(VelmarTerminal, PaintsYellowOnBlueAndTheBorderOutsideTheScreen) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  options.columns = 100;
  options.rows = 30;
  TmuxSession tmux = TmuxSession::start_program({velmar_path()}, options);
  ASSERT_TRUE(tmux.wait_for_text("HIT ANY KEY TO CONTINUE.")) << tmux.dump();
  constexpr int blue = 4;
  constexpr int bright_yellow = 11;
  constexpr int yellow = 3;
  // The cells that are not as they should be, described; empty when all are right.
  auto wrong_cells = [&tmux] {
    std::vector<std::string> wrong;
    std::vector<std::vector<CellColour>> cells = tmux.cell_colours();
    if (cells.size() != 30u) return std::vector<std::string>{"30 rows expected"};
    for (int row = 0; row < 30; ++row) {
      if (cells[row].size() != 100u) return std::vector<std::string>{"100 columns expected"};
      for (int column = 0; column < 100; ++column) {
        const CellColour& cell = cells[row][column];
        bool inside = row < 25 && column < 80;
        // Yellow is the bright colour, or the base colour in bold on an 8-colour terminal.
        bool yellow_text =
            cell.foreground == bright_yellow || (cell.foreground == yellow && cell.bold);
        if (cell.background != blue || (inside && !yellow_text)) {
          wrong.push_back("row " + std::to_string(row + 1) + " column " +
                          std::to_string(column + 1) + ": foreground " +
                          std::to_string(cell.foreground) + (cell.bold ? " bold" : "") +
                          ", background " + std::to_string(cell.background));
        }
      }
    }
    return wrong;
  };
  // The screen is drawn in several writes: wait until it is complete.
  tmux.wait_for([&](const TmuxSession::Rows&) { return wrong_cells().empty(); });
  std::vector<std::string> wrong = wrong_cells();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells wrong, the first: " << wrong.front();
}

TEST(VelmarTerminal, RefusesATerminalSmallerThan80By25) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  options.columns = 70;
  options.rows = 20;
  TmuxSession tmux = TmuxSession::start_program({velmar_path()}, options);
  EXPECT_EQ(tmux.wait_exit(), 2);
  std::vector<std::string> want(20);
  want[0] = "velmar: the terminal is 70 x 20; it must be at least 80 x 25";
  expect_screen_rows(tmux.rows(), want);
  EXPECT_TRUE(tmux.terminal_modes_restored());
}

TEST(VelmarTerminal, AResizeBelow80By25ShowsANoticeUntilTheTerminalIsLargeAgain) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  TmuxSession tmux = TmuxSession::start_program({velmar_path()}, options);
  ASSERT_TRUE(tmux.wait_for_text("HIT ANY KEY TO CONTINUE.")) << tmux.dump();
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_text("Please enlarge the terminal to at least 80 x 25."))
      << tmux.dump();
  tmux.send_text("x");  // typed blind: not taken
  tmux.resize(80, 25);
  expect_screen(tmux, first_screens::startup_rows());
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
}

TEST(VelmarHeadless, InputEndingAtAScreenWritesThatScreenAndEndsWithStatus3) {
  ScratchDirectory directory;
  struct Case {
    std::string input;
    std::vector<std::string> screen;
  };
  const Case cases[] = {
      {"", first_screens::startup_rows()},
      {"\r", first_screens::notice_rows()},
      {std::string("\0\x3b", 2), first_screens::notice_rows()},  // F1 as 0 + scan code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input of " + std::to_string(c.input.size()) + " bytes");
    ProgramRun run = run_program_headless({velmar_path()}, c.input, directory.path());
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "input ended\n");
    expect_screen_rows(output_lines(run.out), c.screen);
  }
}
