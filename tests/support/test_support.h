// Test support: a console driven by scripted keys, screen rows as text, a scratch
// directory, and file helpers.
#pragma once

#include <deque>
#include <filesystem>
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
// One row (1-based) as UTF-8 without trimming (80 characters).
std::string screen_row_full(const Screen& screen, int row);
// The whole screen as one string, rows joined by "\n", for failure messages.
std::string screen_dump(const Screen& screen);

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

std::string read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);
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
