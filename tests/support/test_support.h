// Test support: a console driven by scripted keys, screen rows as text, a scratch
// directory, and file helpers.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/printer.h"

// Keys for a console under test. `keys` answers every wait (a byte string: each byte one
// key, "\r" Enter; extended keys via extended_key()); when it runs out a wait throws
// InputEnded. `polls` answers the reports' pending-key polls in turn; when it runs out
// a poll finds nothing.
struct ScriptedKeys {
  std::deque<Key> keys;
  std::deque<std::optional<Key>> polls;
  int shows = 0;  // how often the console asked to be shown
};

// Appends typed text (CP437 bytes) as keys.
void type_text(ScriptedKeys& script, std::string_view text);
// Appends a line of text and Enter.
void type_line(ScriptedKeys& script, std::string_view text);
Key extended_key(uint8_t scan_code);

// A console whose keys come from `script` (which must outlive it).
Console scripted_console(ScriptedKeys& script);

// The 25 rows of the screen as UTF-8 text with trailing blanks removed.
std::vector<std::string> screen_text_rows(const Screen& screen);
// The 25 rows as they are shown: kept rows while the screen looks back, else the live ones.
std::vector<std::string> shown_text_rows(const Screen& screen);
// Rows 1 to 24 of a screen looking back at `all` (every row the screen has held, in order):
// the 24 rows of `all` from index `first`.
std::vector<std::string> rows_shown_from(const std::vector<std::string>& all, std::size_t first);
// One row (1-based) as UTF-8 without trimming (80 characters).
std::string screen_row_full(const Screen& screen, int row);

// Screens are compared as whole rows (UTF-8, trailing blanks removed), from any source: the
// in-memory screen, a headless run's output, a tmux pane.
//
// Rows numbered from 1 ("NN|text" a line), for failure messages.
std::string numbered_rows(const std::vector<std::string>& rows);
// The in-memory screen as numbered rows.
std::string screen_dump(const Screen& screen);
// Every row of `got` equals the row of `want` with its number; rows that `want` does not
// reach must be empty, and so must rows of `want` beyond `got`. Each differing row is named
// with want and got, and the whole screen is shown once.
void expect_screen_rows(const std::vector<std::string>& got, const std::vector<std::string>& want);
void expect_screen_rows(const Screen& screen, const std::vector<std::string>& want);
// Only the rows given by number (1-based) must be as given.
void expect_rows_at(const std::vector<std::string>& got, const std::map<int, std::string>& want);

// A cursor position, row and column from 1.
struct Cursor {
  int row;
  int column;
};
// The screen's cursor stands at `want`; the screen is shown when it does not.
void expect_cursor(const Screen& screen, Cursor want);

// A fresh scratch directory made the current directory for the test's lifetime.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Every name in a directory, sorted.
std::vector<std::string> directory_names(const std::filesystem::path& directory);
std::string read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);
// Bytes waiting in a FIFO (it is opened for reading without waiting for a writer);
// "(cannot open)" when it cannot be opened.
std::string bytes_in_fifo(const std::filesystem::path& path);
// Attaches a free loop device over the file `backing` (losetup --find --show); its path,
// or empty when none could be attached (not root, no free device, no losetup).
std::string attach_loop_device(const std::filesystem::path& backing);
// A fixture file under tests/fixtures.
std::filesystem::path fixture_path(std::string_view relative);
// Replaces "\n" by "\r\n" (for writing expected CP437 text files readably).
std::string crlf(std::string_view text_with_lf);

// True under continuous integration (the environment variable CI is "true"), where
// everything the suite compares with must be present.
bool under_continuous_integration();
// Ends a test that lacks an input it needs (the ground truth): skipped on a developer's
// machine, failed under continuous integration so that a missing input is never a pass.
#define SKIP_OR_FAIL_IN_CI(message)       \
  do {                                    \
    if (under_continuous_integration()) { \
      GTEST_FAIL() << message;            \
    } else {                              \
      GTEST_SKIP() << message;            \
    }                                     \
  } while (false)
