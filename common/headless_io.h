// Headless use: keys are the bytes of standard input (or any descriptor), nothing is
// drawn, and the final screen is written out as text.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/console.h"
#include "common/key_decoder.h"

struct HeadlessInput {
  int fd = 0;
  HeadlessKeyDecoder decoder;
  std::array<unsigned char, 4096> buffer{};
  std::size_t buffered = 0;  // bytes in `buffer`
  std::size_t next = 0;      // index of the next unread byte
  bool ended = false;        // end of input (or a read error) was met
};

// Waits for the next key. Throws InputEnded at the end of the input (a 0 byte with no
// scan code after it included) and Interrupted when a stop signal arrives meanwhile.
Key headless_wait_key(HeadlessInput& input);

// Console io over `input` (which must outlive it): keys from headless_wait_key; a poll
// finds no key (but notices a stop signal); showing draws nothing.
ConsoleIo headless_console_io(HeadlessInput& input);

// The screen as 25 lines of UTF-8 text, trailing blanks removed, each ending in "\n".
std::string headless_screen_text(const Screen& screen);
