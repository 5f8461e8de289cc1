// Decoding of what the keyboard delivers (terminal characters and key codes, or the bytes
// of headless input) into keys as the PC delivered them.
#pragma once

#include <cstdint>
#include <optional>

#include "common/keyboard.h"

// Headless input: each byte of standard input is a CP437 key; CR and LF are both Enter,
// an LF right after a CR is dropped, and a 0 byte starts an extended key whose scan code
// is the next byte. The state carries over from one key wait to the next.
struct HeadlessKeyDecoder {
  bool after_cr = false;    // the last byte was a CR
  bool after_zero = false;  // a 0 byte waits for its scan code
};

// Feeds one byte; returns the key it completes, or nothing (the LF of a CR LF pair, or
// the 0 byte of an extended key).
std::optional<Key> headless_decode_byte(HeadlessKeyDecoder& decoder, uint8_t byte);

// A character read from the terminal (a Unicode code point as get_wch returns it) as a
// key: CR and LF are Enter, DEL and ^H Backspace, other control characters their codes,
// printable characters their CP437 code; nothing for a character CP437 does not have.
std::optional<Key> terminal_decode_char(char32_t code_point);

// An ncurses function-key code (KEY_LEFT, KEY_F(1), KEY_BACKSPACE ...) as a key: the
// cursor and function keys as extended keys with their PC scan codes; nothing for a key
// the PC keyboard did not have (and for KEY_RESIZE, which the terminal front handles).
std::optional<Key> terminal_decode_key_code(int curses_key_code);
