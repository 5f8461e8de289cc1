// Keys decoded from headless bytes, terminal characters and ncurses key codes.
#include "common/key_decoder.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <string>
#include <vector>

namespace {
// Keys written as "K<code>" for a plain key and "E<scan code>" for an extended one.
std::string describe(const std::optional<Key>& key) {
  if (!key) return "none";
  return (key->extended ? "E" : "K") + std::to_string(key->code);
}

std::string headless_keys(const std::string& bytes) {
  HeadlessKeyDecoder decoder;
  std::string keys;
  for (char byte : bytes) {
    if (std::optional<Key> key = headless_decode_byte(decoder, static_cast<uint8_t>(byte))) {
      keys += (keys.empty() ? "" : " ") + describe(key);
    }
  }
  return keys;
}
}  // namespace

TEST(HeadlessKeys, BytesBecomeKeysWithCrLfAndExtendedRules) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"aZ 1", "K97 K90 K32 K49"},
      {"\r", "K13"},
      {"\n", "K13"},
      {"\r\n", "K13"},  // the LF of CR LF is dropped
      {"\r\r", "K13 K13"},
      {"\n\n", "K13 K13"},
      {"\n\r", "K13 K13"},  // only an LF right after a CR is dropped
      {"\r\n\n", "K13 K13"},
      {"ab\r\ncd\r\n", "K97 K98 K13 K99 K100 K13"},
      {"\r\nx\n", "K13 K120 K13"},
      {std::string("\0\x4b", 2), "E75"},            // cursor left
      {std::string("\0\x4d\0\x3b", 4), "E77 E59"},  // cursor right, F1
      {std::string("\0\r", 2), "E13"},        // the byte after 0 is a scan code, whatever it is
      {std::string("\r\0\n", 3), "K13 E10"},  // an LF as scan code is not dropped
      {std::string("\0\0", 2), "E0"},
      {std::string("\0", 1), ""},          // a 0 with no scan code yet is no key
      {"\x82\xf8\xb3", "K130 K248 K179"},  // CP437 bytes as they are: é ° │
      {"\x08\x7f\x1b\t", "K8 K127 K27 K9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(headless_keys(c.bytes), c.keys) << "bytes of length " << c.bytes.size();
  }
}

TEST(HeadlessKeys, TheCrOfACrLfPairCanEndOneReadAndItsLfIsDroppedInTheNext) {
  HeadlessKeyDecoder decoder;
  EXPECT_EQ(describe(headless_decode_byte(decoder, '\r')), "K13");
  // A later read starts with the LF: dropped, then the next byte is the key.
  EXPECT_EQ(describe(headless_decode_byte(decoder, '\n')), "none");
  EXPECT_EQ(describe(headless_decode_byte(decoder, 'y')), "K121");
  EXPECT_EQ(describe(headless_decode_byte(decoder, '\n')), "K13");
}

TEST(TerminalKeys, CharactersBecomePcKeys) {
  struct Case {
    char32_t code_point;
    std::string key;
  };
  const std::vector<Case> cases = {
      {U'a', "K97"},  {U'~', "K126"}, {U'\r', "K13"},  {U'\n', "K13"}, {0x7F, "K8"},
      {0x08, "K8"},   {U'\t', "K9"},  {0x1B, "K27"},   {0x01, "K1"},   {0x1A, "K26"},
      {U'é', "K130"}, {U'°', "K248"}, {U'±', "K241"},  {U'│', "K179"}, {U'█', "K219"},
      {U'ß', "K225"}, {U'€', "none"}, {U'中', "none"}, {0, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(terminal_decode_char(c.code_point)), c.key)
        << "U+" << std::hex << static_cast<unsigned>(c.code_point);
  }
}

TEST(TerminalKeys, NcursesKeyCodesBecomeScanCodes) {
  struct Case {
    int curses_code;
    std::string key;
  };
  const std::vector<Case> cases = {
      {KEY_LEFT, "E75"},     {KEY_RIGHT, "E77"},  {KEY_UP, "E72"},     {KEY_DOWN, "E80"},
      {KEY_HOME, "E71"},     {KEY_END, "E79"},    {KEY_PPAGE, "E73"},  {KEY_NPAGE, "E81"},
      {KEY_IC, "E82"},       {KEY_DC, "E83"},     {KEY_F(1), "E59"},   {KEY_F(2), "E60"},
      {KEY_F(9), "E67"},     {KEY_F(10), "E68"},  {KEY_F(11), "E133"}, {KEY_F(12), "E134"},
      {KEY_BACKSPACE, "K8"}, {KEY_ENTER, "K13"},  {KEY_BTAB, "E15"},   {KEY_B2, "E76"},
      {KEY_RESIZE, "none"},  {KEY_MOUSE, "none"}, {KEY_F(13), "none"}, {KEY_F(0), "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(terminal_decode_key_code(c.curses_code)), c.key)
        << "ncurses key " << c.curses_code;
  }
}
