// The terminal front: mirrors the screen model onto a real terminal with ncurses (wide
// characters, PC colours, the border around the 80 x 25 screen) and reads its keys.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/console.h"

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

inline bool terminal_size_fits(const TerminalSize& size) {
  return size.rows >= screen_rows && size.columns >= screen_columns;
}

struct TerminalFront {
  bool started = false;
  bool too_small = false;          // a resize notice is showing instead of the screen
  const Screen* screen = nullptr;  // the screen last shown, redrawn after a resize
  uint64_t shown_revision = 0;
  bool shown_once = false;
  std::chrono::steady_clock::time_point last_refresh{};
  int colour_count = 0;               // 0 without colours, else 8 or 16 (or more)
  std::array<short, 256> pair_for{};  // colour pair per foreground * 16 + background; 0 none yet
  short next_pair = 1;
};

enum class FrontStart {
  started,
  too_small,   // the terminal is smaller than 80 x 25; nothing was changed
  no_terminal  // ncurses could not use the terminal (unknown TERM ...)
};

// Starts ncurses on standard input and output: cbreak (Ctrl-C stays a signal), no echo,
// keypad keys decoded. `size` receives the terminal size that was found.
FrontStart terminal_front_start(TerminalFront& front, TerminalSize& size);

// Mirrors `screen` (which must stay alive while the front shows it). With `force` false
// the terminal is refreshed only when the screen changed and at most about 30 times a
// second; with `force` true always.
void terminal_front_show(TerminalFront& front, const Screen& screen, bool force);

// Waits for a key. Throws Interrupted on a stop signal; keys typed while the terminal is
// too small are discarded; a terminal that no longer delivers input ends it (InputEnded).
Key terminal_front_wait_key(TerminalFront& front);
// A pending key or nothing, without waiting; throws Interrupted on a stop signal.
std::optional<Key> terminal_front_poll_key(TerminalFront& front);

// Restores the terminal (modes, cursor, the normal screen); safe to call more than once.
void terminal_front_stop(TerminalFront& front);

// Console io over `front` (which must outlive it).
ConsoleIo terminal_console_io(TerminalFront& front);

// The size of the terminal on standard output (or input), when it can be asked.
std::optional<TerminalSize> query_terminal_size();
