// Keys as the PC delivered them: a printable character as its CP437 code, control keys by
// their codes, other cursor and function keys as an extended key (0 + PC scan code).
#pragma once

#include <cstdint>

struct Key {
  uint8_t code = 0;       // CP437 code, or the scan code when `extended`
  bool extended = false;  // the two-byte form 0, scan code
};

namespace key_code {
inline constexpr uint8_t backspace = 8;
inline constexpr uint8_t tab = 9;
inline constexpr uint8_t enter = 13;
inline constexpr uint8_t escape = 27;
}  // namespace key_code

namespace scan_code {
inline constexpr uint8_t f1 = 59;  // F1..F10 = 59..68
inline constexpr uint8_t home = 71;
inline constexpr uint8_t up = 72;
inline constexpr uint8_t page_up = 73;
inline constexpr uint8_t left = 75;
inline constexpr uint8_t right = 77;
inline constexpr uint8_t end = 79;
inline constexpr uint8_t down = 80;
inline constexpr uint8_t page_down = 81;
inline constexpr uint8_t insert = 82;
inline constexpr uint8_t del = 83;
}  // namespace scan_code

inline bool is_char_key(const Key& key, uint8_t code) { return !key.extended && key.code == code; }
