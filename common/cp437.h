// Code page 437: the byte set of screens, printer streams and station files, and its
// mapping to Unicode for terminals, file names and text output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode code point of a CP437 byte (0x00..0x1F as the PC showed them: ☺ ☻ ♥ ...;
// 0x7F as ⌂; 0x80..0xFF box drawing, blocks, accented letters, ° ± ...).
char32_t cp437_to_unicode(uint8_t byte);
// The CP437 byte of a code point, or nothing when CP437 has none.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);
// CP437 text as UTF-8.
std::string cp437_to_utf8(std::string_view bytes);
// The one UTF-8 decoder: the code point that starts at `at`, and `at` moved past it. A
// malformed sequence (a stray continuation byte, an invalid lead, a cut-off sequence, an
// overlong form, a surrogate, a value past U+10FFFF) gives nothing and moves `at` one byte
// on, so that decoding resynchronises on the next byte.
std::optional<char32_t> decode_utf8(std::string_view utf8, std::size_t& at);
// UTF-8 text as CP437; characters without a CP437 byte are dropped.
std::string utf8_to_cp437(std::string_view utf8);

inline constexpr uint8_t cp437_degree = 0xF8;
inline constexpr uint8_t cp437_plus_minus = 0xF1;
