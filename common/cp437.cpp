/*
 * Converts text between code page 437 and Unicode in both directions around one 256-entry table.
 * Going out, each byte indexes the table and the code point found is encoded as UTF-8. Coming in,
 * the decoder takes one code point at a time from the input, and a search of the same table, then
 * of a short alias list, finds its byte. Nothing is kept between calls: the reading position
 * belongs to the caller. Byte 0x00 does not survive a round trip, since it goes out as a space and
 * comes back as 0x20.
 */
#include "common/cp437.h"

#include <array>

namespace {

// The glyph of every byte as the PC's display adapter drew it. Byte 0 showed as a blank
// and is mapped to U+0020 so that a terminal never receives a NUL character; 0xFF is the
// no-break space.
constexpr std::array<char32_t, 256> glyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 00
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',  // 08
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 10
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',  // 18
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',      // 20
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',       // 28
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',       // 30
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',       // 38
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',       // 40
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',       // 48
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',       // 50
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',       // 58
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',       // 60
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',       // 68
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',       // 70
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',  // 78
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 80
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',  // 88
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 90
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',  // 98
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // A0
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',  // A8
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // B0
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',  // B8
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // C0
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',  // C8
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // D0
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',  // D8
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // E0
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',  // E8
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // F0
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',  // F8
};

// Characters that are commonly typed for a CP437 glyph under another code point.
struct Alias {
  char32_t code_point;
  uint8_t byte;
};
// Used on the way in only, after the table has no match: U+03B2 becomes 0xE1, which goes out again
// as U+00DF.
constexpr std::array<Alias, 4> aliases = {{
    {U'\u03B2', 0xE1},  // Greek beta for the sharp s the PC drew as beta
    {U'\u03BC', 0xE6},  // Greek mu for the micro sign
    {U'\u2126', 0xEA},  // ohm sign for capital omega
    {U'\u2205', 0xED},  // empty set for phi
}};

// The lead byte holds the length and the top bits, each further byte six more bits: U+2592 becomes
// E2 96 92. The code point must already be valid, as surrogates and values past U+10FFFF are not
// checked for here.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) { return glyphs[byte]; }

// ASCII is answered first, so U+000A gives byte 0x0A, although that byte goes out as the glyph
// U+25D9.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point) {
  // ASCII, its control characters included, is the same byte in both.
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  // Entry 0 is skipped: it holds the space, which the ASCII test has already answered with 0x20.
  for (size_t byte = 1; byte < glyphs.size(); ++byte) {
    if (glyphs[byte] == code_point) return static_cast<uint8_t>(byte);
  }
  for (const Alias& alias : aliases) {
    if (alias.code_point == code_point) return alias.byte;
  }
  return std::nullopt;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  // Only a first estimate: a box-drawing byte grows to three bytes of UTF-8.
  out.reserve(bytes.size());
  // Control bytes become glyphs too, so a caller that needs line ends must split the text first:
  // 0x0D comes out as U+266A.
  for (char c : bytes) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

// Needs `at` below utf8.size(), because the lead byte is read without a bounds check.
std::optional<char32_t> decode_utf8(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<uint8_t>(utf8[at]);
  // Stays 0 for a byte that cannot start a character (0x80..0xBF, 0xF8..0xFF), which marks the
  // sequence invalid below.
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  }
  // Tested before any further byte is read, so a sequence cut off by the end of the text never
  // reads past it.
  bool valid = length > 0 && at + static_cast<std::size_t>(length) <= utf8.size();
  for (int k = 1; valid && k < length; ++k) {
    const auto next = static_cast<uint8_t>(utf8[at + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) valid = false;
    // Each continuation byte adds six bits: C3 A9 starts with 0x03 and gives 0x03 << 6 | 0x29 =
    // 0xE9.
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms (such as C0 AF for "/") and surrogates are invalid, not characters.
  constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // `valid` comes first, so `length` is 1 to 4 when it indexes the table. F4 90 80 80, for
  // example, decodes to 0x110000 and is refused here.
  if (valid && (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
    valid = false;
  if (!valid) {
    // One byte, not `length`: in E2 41 the letter A is still decoded by the next call.
    ++at;
    return std::nullopt;
  }
  at += static_cast<std::size_t>(length);
  return cp;
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  std::size_t at = 0;
  // Ends for any input, because decode_utf8 moves `at` on by at least one byte whether it succeeds
  // or not.
  while (at < utf8.size()) {
    const std::optional<char32_t> cp = decode_utf8(utf8, at);
    if (!cp) continue;  // malformed: dropped
    if (auto byte = unicode_to_cp437(*cp)) out += static_cast<char>(*byte);
  }
  return out;
}
