// Tests of the code-page-437 mapping against the published IBM PC character set.
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Cp437, GlyphsOfTheIbmPcCharacterSet) {
  // Spot checks in every block of the table, from the Unicode mapping of code page 437.
  const std::vector<std::pair<uint8_t, char32_t>> cases = {
      {0x01, 0x263A}, {0x03, 0x2665}, {0x0D, 0x266A}, {0x10, 0x25BA}, {0x14, 0x00B6},
      {0x1A, 0x2192}, {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192},
      {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557},
      {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xDF, 0x2580},
      {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEC, 0x221E}, {0xF1, 0x00B1},
      {0xF8, 0x00B0}, {0xFA, 0x00B7}, {0xFD, 0x00B2}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& [byte, code_point] : cases) {
    EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(byte)), static_cast<uint32_t>(code_point))
        << "byte " << int(byte);
  }
  EXPECT_EQ(cp437_to_unicode(cp437_degree), U'°');
  EXPECT_EQ(cp437_to_unicode(cp437_plus_minus), U'±');
}

TEST(Cp437, EveryByteButNulComesBackFromItsGlyph) {
  // A second glyph shared by two bytes would show up here as a wrong byte.
  for (int byte = 1; byte < 256; ++byte) {
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(byte)));
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(int(*back), byte);
  }
  // The blank the PC showed for byte 0 must not reach a terminal as NUL.
  EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, Utf8Conversions) {
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB 12.5\xF8 \xF1"
                          "0.1"),
            "╔═╗ 12.5° ±0.1");
  EXPECT_EQ(utf8_to_cp437("╚═╝ 5° é"), "\xC8\xCD\xBC 5\xF8 \x82");
  // ASCII control characters are themselves.
  EXPECT_EQ(utf8_to_cp437("A\r\nB"), "A\r\nB");
  // No CP437 byte (euro, CJK, emoji), invalid, cut-off and overlong sequences are dropped;
  // an overlong "/" must not turn into a slash.
  EXPECT_EQ(utf8_to_cp437("a€b中c😀d"), "abcd");
  EXPECT_EQ(utf8_to_cp437("x\xC0\xAFy\xFFz\xE2\x94"), "xyz");
  EXPECT_EQ(utf8_to_cp437("\xED\xA0\x80q"), "q");  // a UTF-16 surrogate
}

}  // namespace
