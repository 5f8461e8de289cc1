// File content quoted in an error message: a file's bytes never reach the terminal as they
// stand (an escape sequence in a station file would act on it), and a huge item never makes
// a huge message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t quoted_text_limit = 40;  // characters of content shown

// At most the first 40 bytes of `content`: printable ASCII as it is, every other byte
// (control bytes, bytes above 0x7E) and the backslash itself as \xNN (two upper-case hex
// digits), then "..." when `content` was longer.
std::string quoted_file_text(std::string_view content);
