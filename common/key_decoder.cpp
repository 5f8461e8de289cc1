#include "common/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <array>
#include <utility>

#include "common/cp437.h"

namespace {
constexpr uint8_t cr = 13;
constexpr uint8_t lf = 10;
constexpr uint8_t del = 127;

// ncurses function-key codes and the PC keys they stand for: the scan code of an
// extended key, or a plain key code (Enter, Backspace) where the PC had one.
struct CursesKey {
  int curses_code;
  Key key;
};

constexpr Key extended(uint8_t scan) { return Key{scan, true}; }
constexpr Key plain(uint8_t code) { return Key{code, false}; }

const std::array curses_keys = {
    CursesKey{KEY_ENTER, plain(key_code::enter)},
    CursesKey{KEY_BACKSPACE, plain(key_code::backspace)},
    CursesKey{KEY_LEFT, extended(scan_code::left)},
    CursesKey{KEY_RIGHT, extended(scan_code::right)},
    CursesKey{KEY_UP, extended(scan_code::up)},
    CursesKey{KEY_DOWN, extended(scan_code::down)},
    CursesKey{KEY_HOME, extended(scan_code::home)},
    CursesKey{KEY_END, extended(scan_code::end)},
    CursesKey{KEY_PPAGE, extended(scan_code::page_up)},
    CursesKey{KEY_NPAGE, extended(scan_code::page_down)},
    CursesKey{KEY_IC, extended(scan_code::insert)},
    CursesKey{KEY_DC, extended(scan_code::del)},
    // The keypad in application mode: its corners and centre.
    CursesKey{KEY_A1, extended(scan_code::home)},
    CursesKey{KEY_A3, extended(scan_code::page_up)},
    CursesKey{KEY_B2, extended(76)},  // keypad 5
    CursesKey{KEY_C1, extended(scan_code::end)},
    CursesKey{KEY_C3, extended(scan_code::page_down)},
    CursesKey{KEY_BTAB, extended(15)},  // Shift-Tab
    CursesKey{KEY_F(11), extended(133)},
    CursesKey{KEY_F(12), extended(134)},
};
}  // namespace

std::optional<Key> headless_decode_byte(HeadlessKeyDecoder& decoder, uint8_t byte) {
  if (decoder.after_zero) {
    decoder.after_zero = false;
    decoder.after_cr = false;
    return extended(byte);
  }
  bool after_cr = std::exchange(decoder.after_cr, byte == cr);
  if (byte == 0) {
    decoder.after_zero = true;
    return std::nullopt;
  }
  if (byte == lf) {
    if (after_cr) return std::nullopt;
    return plain(key_code::enter);
  }
  return plain(byte);
}

std::optional<Key> terminal_decode_char(char32_t code_point) {
  if (code_point == cr || code_point == lf) return plain(key_code::enter);
  if (code_point == del || code_point == key_code::backspace) return plain(key_code::backspace);
  // Ctrl-@ would have been an extended key on the PC; nothing worth passing on.
  if (code_point == 0) return std::nullopt;
  if (code_point < 0x20) return plain(static_cast<uint8_t>(code_point));
  if (std::optional<uint8_t> byte = unicode_to_cp437(code_point)) return plain(*byte);
  return std::nullopt;
}

std::optional<Key> terminal_decode_key_code(int curses_key_code) {
  if (curses_key_code >= KEY_F(1) && curses_key_code <= KEY_F(10)) {
    return extended(static_cast<uint8_t>(scan_code::f1 + (curses_key_code - KEY_F(1))));
  }
  for (const CursesKey& entry : curses_keys) {
    if (entry.curses_code == curses_key_code) return entry.key;
  }
  return std::nullopt;
}
