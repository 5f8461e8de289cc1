#include "common/terminal_front.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cwchar>
#include <string>

#include "common/cp437.h"
#include "common/exit_guard.h"
#include "common/key_decoder.h"
#include "common/stop_signals.h"

namespace {
// The shortest time between two lazy refreshes: about 30 a second.
constexpr std::chrono::milliseconds lazy_refresh_interval{33};
// How long one key wait lasts before the stop signal is looked at again.
constexpr int signal_check_ms = 100;
// Escape on its own arrives after this delay (ncurses waits to see whether a sequence
// follows it).
constexpr int escape_delay_ms = 25;
// A key wait that returns at once this many times in a row, with neither key nor timeout,
// means that the terminal delivers no more input (it was closed).
constexpr int dead_input_limit = 50;

constexpr const char* too_small_notice = "Please enlarge the terminal to at least 80 x 25.";

// PC colours 0..7 (black, blue, green, cyan, red, magenta, brown, light grey) as the
// curses colours; 8..15 are their bright forms.
constexpr std::array<short, 8> curses_base_colour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                     COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                     COLOR_YELLOW, COLOR_WHITE};

struct CellLook {
  short pair = 0;
  attr_t attributes = A_NORMAL;
};

short colour_pair(TerminalFront& front, short foreground, short background) {
  int index = (foreground & 0x0F) * 16 + (background & 0x0F);
  if (front.pair_for[index] != 0) return front.pair_for[index];
  if (front.next_pair >= COLOR_PAIRS) return 0;
  short pair = front.next_pair++;
  init_pair(pair, foreground, background);
  front.pair_for[index] = pair;
  return pair;
}

// A PC colour pair as a curses look. With 16 colours the bright colours are the bright
// curses ones; with 8, a bright foreground is the base colour in bold (colour 14, yellow,
// becomes brown in bold, which such terminals show as yellow).
CellLook look_for(TerminalFront& front, uint8_t foreground, uint8_t background) {
  CellLook look;
  if (front.colour_count == 0) {
    if (foreground & 0x08) look.attributes |= A_BOLD;
    return look;
  }
  short fg = curses_base_colour[foreground & 0x07];
  short bg = curses_base_colour[background & 0x07];
  if (front.colour_count >= 16) {
    if (foreground & 0x08) fg = static_cast<short>(fg + 8);
    if (background & 0x08) bg = static_cast<short>(bg + 8);
  } else if (foreground & 0x08) {
    look.attributes |= A_BOLD;
  }
  // Pair indexes are kept by the curses colours, which the 16-entry key covers.
  look.pair = colour_pair(front, fg, bg);
  return look;
}

void put_cell(int y, int x, char32_t code_point, const CellLook& look) {
  wchar_t text[2] = {static_cast<wchar_t>(code_point), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, look.attributes, look.pair, nullptr);
  mvadd_wch(y, x, &cell);
}

void draw(TerminalFront& front, const Screen& screen) {
  front.too_small = !terminal_size_fits(TerminalSize{LINES, COLS});
  if (front.too_small) {
    attrset(A_NORMAL);
    erase();
    mvaddnstr(0, 0, too_small_notice, COLS);
    curs_set(0);
    refresh();
    return;
  }
  CellLook border = look_for(front, screen.border, screen.border);
  for (int y = 0; y < LINES; ++y) {
    for (int x = 0; x < COLS; ++x) {
      if (y >= screen_rows || x >= screen_columns) {
        put_cell(y, x, U' ', border);
        continue;
      }
      // What is shown: the live cells, or kept rows while a person looks back.
      const ScreenCell& cell = screen_shown_cell(screen, y + 1, x + 1);
      char32_t code_point = cp437_to_unicode(cell.ch);
      // Control pictures below the blank have no width on some terminals; a cell always
      // holds one printable character.
      if (code_point < 0x20 || wcwidth(static_cast<wchar_t>(code_point)) != 1) code_point = U' ';
      put_cell(y, x, code_point, look_for(front, cell.foreground, cell.background));
    }
  }
  attrset(A_NORMAL);
  if (screen_shows_cursor(screen)) {
    curs_set(1);
    move(screen_cursor_row(screen) - 1, screen_cursor_column(screen) - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

void redraw_after_resize(TerminalFront& front) {
  if (front.screen != nullptr) {
    draw(front, *front.screen);
  } else {
    front.too_small = !terminal_size_fits(TerminalSize{LINES, COLS});
  }
}

// One read of the keyboard: a key, or nothing (timeout, resize, a key the PC lacked).
// `returned_at_once` is set when the read ended with neither key nor timeout.
std::optional<Key> read_key(TerminalFront& front, int timeout_ms, bool& returned_at_once) {
  returned_at_once = false;
  wtimeout(stdscr, timeout_ms);
  auto began = std::chrono::steady_clock::now();
  wint_t ch = 0;
  int result = wget_wch(stdscr, &ch);
  if (result == ERR) {
    returned_at_once = timeout_ms > 0 && std::chrono::steady_clock::now() - began <
                                             std::chrono::milliseconds(timeout_ms / 2);
    return std::nullopt;
  }
  std::optional<Key> key;
  if (result == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      redraw_after_resize(front);
      return std::nullopt;
    }
    key = terminal_decode_key_code(static_cast<int>(ch));
  } else {
    key = terminal_decode_char(static_cast<char32_t>(ch));
  }
  if (front.too_small) return std::nullopt;  // keys typed blind are not taken
  return key;
}
}  // namespace

std::optional<TerminalSize> query_terminal_size() {
  winsize size{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return TerminalSize{size.ws_row, size.ws_col};
    }
  }
  return std::nullopt;
}

FrontStart terminal_front_start(TerminalFront& front, TerminalSize& size) {
  if (std::optional<TerminalSize> asked = query_terminal_size()) {
    size = *asked;
    if (!terminal_size_fits(size)) return FrontStart::too_small;
  }
  // The modes to put back on every way out, taken before ncurses changes them.
  termios saved_modes{};
  const bool have_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return FrontStart::no_terminal;
  // A terminal that cannot address the cursor (TERM=dumb) cannot show the screen: it is
  // refused like an unknown one, before anything is drawn.
  const char* cursor_address = tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    return FrontStart::no_terminal;
  }
  front.started = true;
  if (have_modes) {
    // The bytes that put the screen back (plain attributes, the cursor shown, keypad
    // local, the normal screen), prepared now for a signal handler that may not ask
    // terminfo.
    std::string reset;
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
      const char* bytes = tigetstr(capability);
      if (bytes != nullptr && bytes != reinterpret_cast<char*>(-1)) reset += bytes;
    }
    guard_terminal(STDIN_FILENO, saved_modes, STDOUT_FILENO, reset);
  }
  size = TerminalSize{LINES, COLS};
  if (!terminal_size_fits(size)) {
    terminal_front_stop(front);
    return FrontStart::too_small;
  }
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(escape_delay_ms);
  if (has_colors() && start_color() == OK) front.colour_count = COLORS;
  return FrontStart::started;
}

void terminal_front_show(TerminalFront& front, const Screen& screen, bool force) {
  if (!front.started) return;
  auto now = std::chrono::steady_clock::now();
  if (!force) {
    bool unchanged =
        front.shown_once && front.screen == &screen && front.shown_revision == screen.revision;
    if (unchanged || now - front.last_refresh < lazy_refresh_interval) return;
  }
  front.screen = &screen;
  front.shown_revision = screen.revision;
  front.shown_once = true;
  front.last_refresh = now;
  draw(front, screen);
}

Key terminal_front_wait_key(TerminalFront& front) {
  int at_once_in_a_row = 0;
  while (true) {
    throw_if_stop_signal();
    bool returned_at_once = false;
    if (std::optional<Key> key = read_key(front, signal_check_ms, returned_at_once)) return *key;
    at_once_in_a_row = returned_at_once ? at_once_in_a_row + 1 : 0;
    if (at_once_in_a_row >= dead_input_limit && pending_stop_signal() == 0) throw InputEnded();
  }
}

std::optional<Key> terminal_front_poll_key(TerminalFront& front) {
  throw_if_stop_signal();
  bool returned_at_once = false;
  std::optional<Key> key = read_key(front, 0, returned_at_once);
  throw_if_stop_signal();
  return key;
}

void terminal_front_stop(TerminalFront& front) {
  if (!front.started) return;
  front.started = false;
  curs_set(1);
  endwin();
  release_terminal();
}

ConsoleIo terminal_console_io(TerminalFront& front) {
  ConsoleIo io;
  io.wait_key = [&front] { return terminal_front_wait_key(front); };
  io.poll_key = [&front] { return terminal_front_poll_key(front); };
  io.show = [&front](const Screen& screen, bool force) {
    terminal_front_show(front, screen, force);
  };
  return io;
}
