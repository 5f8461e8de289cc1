// Reading printer streams into pages: line ends, form feeds, the 66-line form, overprinting,
// ESC/P commands of every length rule, unknown and cut-off commands, and random bytes.
#include "tools/velprint/printer_stream_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/velprint/text_rendering.h"

namespace {

using namespace std::string_literals;

// A page as the test writes it: its lines, and "FF" when a form feed ejected it.
struct WantPage {
  // One entry a printed line, without its line end. An empty string is a blank line, which differs
  // from no line at all.
  std::vector<std::string> lines;
  // Defaults to false, so a case that gives just the lines, such as {{"B"}}, also demands that no
  // form feed ejected that page.
  bool form_feed = false;
};

// Flattens pages to one string, so that a failed comparison prints both sides readably. Page "A"
// ejected by a form feed and then page "B" give [page "A" FF][page "B"]. The quotes make trailing
// blanks and empty lines visible.
std::string describe(const std::vector<WantPage>& pages) {
  std::string text;
  for (const WantPage& page : pages) {
    text += "[page";
    for (const std::string& line : page.lines) text += " \"" + line + "\"";
    text += page.form_feed ? " FF]" : "]";
  }
  // No pages must read differently from one page without lines, which gives "[page]".
  return text.empty() ? "(no pages)" : text;
}

// Reduces the reader's result to the two properties the cases state, so that describe() can serve
// both the wanted and the actual side.
std::vector<WantPage> pages_of(const PrintedDocument& document) {
  std::vector<WantPage> pages;
  for (const PrintedPage& page : document.pages)
    pages.push_back({page.lines, page.ejected_by_form_feed});
  return pages;
}

struct StreamCase {
  const char* what;
  // A plain literal converted to std::string stops at its first NUL byte; a stream holding one
  // needs the s suffix.
  std::string stream;
  std::vector<WantPage> pages;
};

TEST(PrinterStreamReader, LinesAndPagesAsTheFormWouldShowThem) {
  // The braces nest as the list of pages, the page, and its lines. Literals are split after \x0c
  // before a "B" because a hex escape swallows following hex digits. In the tab case the 76 dashes
  // fill columns 0 to 75 and the next multiple of 8 is 80, beyond the last column 79, so the X
  // lands right after the dashes.
  const std::vector<StreamCase> cases = {
      {"CR LF line ends", "AB\r\nC\r\n", {{{"AB", "C"}}}},
      {"LF alone ends a line too", "AB\nC\n", {{{"AB", "C"}}}},
      {"an empty line stays", "A\r\n\r\nB\r\n", {{{"A", "", "B"}}}},
      {"trailing blanks are kept", "A  \r\n", {{{"A  "}}}},
      {"a last line without its line end", "A\r\nB", {{{"A", "B"}}}},
      {"form feed and line end eject the page", "A\r\n\x0c\r\nB\r\n", {{{"A"}, true}, {{"B"}}}},
      {"a form feed in mid-line ends the line first", "A\x0c\r\nB\r\n", {{{"A"}, true}, {{"B"}}}},
      {"text right after a form feed starts the next page",
       "A\x0c"
       "B\r\n",
       {{{"A"}, true}, {{"B"}}}},
      {"a second line end after the eject is a line",
       "A\x0c\r\n\r\nB\r\n",
       {{{"A"}, true}, {{"", "B"}}}},
      {"two form feeds eject a blank page", "A\r\n\x0c\r\n\x0c\r\n", {{{"A"}, true}, {{}, true}}},
      {"a carriage return prints over the line", "ABC\rX\r\n", {{{"XBC"}}}},
      {"blanks printed over leave the characters", "ABC\r  Z\r\n", {{{"ABZ"}}}},
      {"backspace steps back one column", "AB\x08_\r\n", {{{"A_"}}}},
      {"tab goes to the next multiple of 8 columns", "A\tB\r\n", {{{"A       B"}}}},
      {"a tab past column 80 is ignored",
       std::string(76, '-') + "\tX\r\n",
       {{{std::string(76, '-') + "X"}}}},
      {"an 81st character begins the next line",
       std::string(81, 'x') + "\r\n",
       {{{std::string(80, 'x'), "x"}}}},
      {"exactly 80 characters and a line end make one line",
       std::string(80, 'x') + "\r\nY\r\n",
       {{{std::string(80, 'x'), "Y"}}}},
      {"printer controls print nothing",
       "A\x07\x0e\x0f\x12\x14\x11\x13\x18\x7f"
       "B\r\n",
       {{{"AB"}}}},
      {"vertical tab is a line feed",
       "A\x0b"
       "B\r\n",
       {{{"A", "B"}}}},
      {"an empty stream has no pages", "", {}},
      {"a stream of line ends only", "\r\n\r\n", {{{"", ""}}}},
  };
  for (const StreamCase& c : cases) {
    const PrintedDocument document = read_printer_stream(c.stream);
    EXPECT_EQ(describe(pages_of(document)), describe(c.pages)) << c.what;
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(document.warnings.empty()) << c.what << ": " << document.warnings.front();
  }
}

// Continuous paper: 66 lines fill a page and the next line begins the next one.
TEST(PrinterStreamReader, SixtySixLinesFillAForm) {
  std::string stream;
  // Each line's text is its own number, so the first and last lines of a page show exactly where
  // the break fell.
  for (int n = 1; n <= 150; ++n) stream += std::to_string(n) + "\r\n";
  const PrintedDocument document = read_printer_stream(stream);
  // 150 lines are 66 + 66 + 18. This is an ASSERT because the checks below index three pages.
  ASSERT_EQ(document.pages.size(), 3u);
  EXPECT_EQ(document.pages[0].lines.size(), 66u);
  EXPECT_EQ(document.pages[0].lines.back(), "66");
  EXPECT_EQ(document.pages[1].lines.front(), "67");
  EXPECT_EQ(document.pages[1].lines.back(), "132");
  EXPECT_EQ(document.pages[2].lines.size(), 18u);
  for (const PrintedPage& page : document.pages) EXPECT_FALSE(page.ejected_by_form_feed);
  // Page breaks of a full form are not form feeds: the text runs on.
  EXPECT_EQ(document_text(document).find('\f'), std::string::npos);
}

// A report of exactly 66 lines, then its form feed: the paper already stands at the next
// form, so the form feed wastes no blank sheet, and the text still shows it.
TEST(PrinterStreamReader, FormFeedAfterAFullFormAddsNoBlankPage) {
  std::string stream;
  for (int n = 1; n <= 66; ++n) stream += "L" + std::to_string(n) + "\r\n";
  // The line end after the form feed belongs to the eject, so NEXT is the first line of the second
  // page and no empty line precedes it.
  stream += "\x0c\r\nNEXT\r\n";
  const PrintedDocument document = read_printer_stream(stream);
  ASSERT_EQ(document.pages.size(), 2u);
  EXPECT_EQ(document.pages[0].lines.size(), 66u);
  // The page was already full when the form feed came, so the mark has to go back to that page and
  // not to a new one.
  EXPECT_TRUE(document.pages[0].ejected_by_form_feed);
  EXPECT_EQ(document.pages[1].lines, std::vector<std::string>{"NEXT"});
  const std::string text = document_text(document);
  EXPECT_TRUE(text.ends_with("\nL65\nL66\n\f\nNEXT\n"))
      << "got the end \"" << text.substr(text.size() - 20) << "\"";
}

// Every command sits between "A" and "B", with parameter or data bytes that would show
// as text (letters, line ends, form feeds) if the command's length were misjudged.
TEST(PrinterStreamReader, CommandsAreRemovedByTheirLengths) {
  // The s suffix keeps the NUL bytes inside a command, and \x1b stands apart from letters and
  // digits that would extend the hex escape. Counts are low byte first: ESC L with 1, 1 takes 1 +
  // 256 = 257 bytes. For bit images the count is in columns: ESC * 39 with 2 columns of 3 bytes
  // takes 6, ESC ^ with 2 columns of 2 bytes takes 4.
  const std::vector<std::pair<const char*, std::string>> commands = {
      {"ESC @ initialize", "\x1b@"},
      {"ESC t 1 character table", "\x1bt\x01"},
      {"ESC O cancel skip over perforation", "\x1bO"},
      {"ESC E / ESC F bold",
       "\x1b"
       "E"
       "\x1b"
       "F"},
      {"ESC 4 / ESC 5 italic",
       "\x1b"
       "4"
       "\x1b"
       "5"},
      {"ESC - n underline with a letter as n", "\x1b-X"},
      {"ESC W n double width", "\x1bW\x01"},
      {"ESC x n letter quality", "\x1bx1"},
      {"ESC 0 / 1 / 2 line spacing",
       "\x1b"
       "0"
       "\x1b"
       "1"
       "\x1b"
       "2"},
      {"ESC 3 n with a line feed as n",
       "\x1b"
       "3\n"},
      {"ESC A n with a form feed as n",
       "\x1b"
       "A\x0c"},
      {"ESC C n page length in lines",
       "\x1b"
       "CB"},
      {"ESC C NUL n page length in inches",
       "\x1b"
       "C\x00X"s},
      {"ESC N n skip over perforation", "\x1bN\x06"},
      {"ESC M / P / g pitch", "\x1bM\x1bP\x1bg"},
      {"ESC l n / ESC Q n margins", "\x1blZ\x1bQZ"},
      {"ESC J n forward feed with CR as n", "\x1bJ\r"},
      {"ESC $ n1 n2 absolute position", "\x1b$XY"},
      {"ESC D tab stops up to NUL",
       "\x1b"
       "D\x08\x10\x18\x00"s},
      {"ESC B vertical tabs up to NUL",
       "\x1b"
       "B\x0a\x14\x00"s},
      {"ESC K n1 n2 graphics data",
       "\x1bK\x05\x00"
       "XY\r\nZ"s},
      {"ESC L with 256 + 1 data bytes", "\x1bL\x01\x01" + std::string(257, 'D')},
      {"ESC * 39 24-dot bit image, 3 bytes a column",
       "\x1b*\x27\x02\x00"
       "XYZXYZ"s},
      {"ESC * 0 8-dot bit image",
       "\x1b*\x00\x03\x00"
       "XYZ"s},
      {"ESC ^ 9-pin graphics, 2 bytes a column",
       "\x1b^\x00\x02\x00"
       "WXYZ"s},
      {"ESC ( U nL nH data", "\x1b(U\x01\x00\x0a"s},
      {"ESC ( C with two data bytes", "\x1b(C\x02\x00XY"s},
      {"ESC SI condensed", "\x1b\x0f"},
      {"ESC EM n sheet feeder",
       "\x1b\x19"
       "R"},
      {"ESC : NUL n m copy characters", "\x1b:\x00XY"s},
  };
  for (const auto& [what, command] : commands) {
    const PrintedDocument document = read_printer_stream("A" + command + "B\r\n");
    // Both errors of length show up here: taking too few bytes prints a parameter, as "ABB" for
    // ESC C with n = 'B', and taking too many swallows the closing B or the line end.
    EXPECT_EQ(describe(pages_of(document)), describe({{{"AB"}}})) << what;
    EXPECT_TRUE(document.warnings.empty()) << what << ": " << document.warnings.front();
  }
}

struct WarnCase {
  const char* what;
  std::string stream;
  std::vector<WantPage> pages;
  std::vector<std::string> warning_parts;  // each must appear in the one warning
};

TEST(PrinterStreamReader, UnknownAndCutCommandsAreDroppedWithOneWarning) {
  // Byte positions count from 0 and point at the ESC: in "AB\r\n\x1b" it is byte 4. After an
  // unknown ESC the next character goes too, but a line end or a second ESC keeps its own effect.
  // A command cut by the end of the stream prints none of its data: ESC K announces 16 bytes, and
  // the three present, XYZ, do not appear or open a new line.
  const std::vector<WarnCase> cases = {
      {"an unknown command", "A\x1b~B\r\n", {{{"AB"}}}, {"unknown", "ESC '~'", "byte 1"}},
      {"an unknown command byte 0xF0",
       "A\x1b\xf0"
       "B\r\n",
       {{{"AB"}}},
       {"unknown", "0xF0"}},
      {"ESC before a line end drops only the ESC",
       "A\x1b\r\nB\r\n",
       {{{"A", "B"}}},
       {"unknown", "0x0D"}},
      {"ESC ESC t 1: the second ESC begins the command",
       "A\x1b\x1bt\x01"
       "B\r\n",
       {{{"AB"}}},
       {"0x1B"}},
      {"cut after ESC", "AB\r\n\x1b", {{{"AB"}}}, {"ends inside", "byte 4"}},
      {"cut inside ESC t n",
       "AB\r\n\x1bt",
       {{{"AB"}}},
       {"ends inside", "ESC 't'", "character table"}},
      {"cut inside ESC C NUL n",
       "AB\x1b"
       "C\x00"s,
       {{{"AB"}}},
       {"ends inside", "page length"}},
      {"cut inside graphics data",
       "AB\r\n\x1bK\x10\x00XYZ"s,
       {{{"AB"}}},
       {"ends inside", "ESC 'K'"}},
      {"cut inside a tab list",
       "AB\r\n\x1b"
       "D\x08\x10",
       {{{"AB"}}},
       {"ends inside", "tab stops"}},
      {"cut inside ESC ( before its count",
       "AB\x1b(U\x01",
       {{{"AB"}}},
       {"ends inside", "extended"}},
  };
  for (const WarnCase& c : cases) {
    const PrintedDocument document = read_printer_stream(c.stream);
    EXPECT_EQ(describe(pages_of(document)), describe(c.pages)) << c.what;
    // Must stop the test on failure, since the loop below reads warnings[0].
    ASSERT_EQ(document.warnings.size(), 1u) << c.what;
    for (const std::string& part : c.warning_parts) {
      EXPECT_NE(document.warnings[0].find(part), std::string::npos)
          << c.what << ": want \"" << part << "\" in \"" << document.warnings[0] << "\"";
    }
  }
}

// A stream full of unknown commands names the first ten and counts the rest.
TEST(PrinterStreamReader, ManyUnknownCommandsAreCountedNotListed) {
  std::string stream;
  // The x after each command shows that dropping it takes the '~' and nothing more; 25 of them
  // still fit on one line.
  for (int n = 0; n < 25; ++n) stream += "\x1b~x";
  const PrintedDocument document = read_printer_stream(stream);
  // Ten warnings that name a command and one that counts the other 25 - 10 = 15.
  ASSERT_EQ(document.warnings.size(), 11u);
  EXPECT_EQ(document.warnings.back(), "15 more unknown printer commands dropped");
  EXPECT_EQ(describe(pages_of(document)), describe({{{std::string(25, 'x')}}}));
}

// Walks the text sequence by sequence, checking lead bytes, continuation bytes and lengths, but
// not the code points they encode. Empty text is valid.
bool valid_utf8(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<uint8_t>(text[at]);
    // The shifts leave a lead byte's marker bits: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14,
    // so three. A stray continuation byte such as 0x80 matches none and gets 0.
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    // Rejecting length 0 also keeps the loop from standing still, and the bound keeps text[at + k]
    // inside the string when a sequence is cut at the end.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      // Continuation bytes have the form 10xxxxxx; the mask keeps those top two bits.
      if ((static_cast<uint8_t>(text[at + k]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// Random bytes: every page within the form, every line within 80 columns, and text that is
// valid UTF-8 holding no control character but line ends and form feeds.
TEST(PrinterStreamReader, RandomBytesGiveSoundPages) {
  // The fixed seed makes a failure repeatable. The generator lives outside the loop so that the
  // rounds get different bytes.
  std::mt19937 generator(20240314);
  // Draws int because the standard does not allow character types for this distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20; ++round) {
    std::string stream(16384, '\0');
    for (char& c : stream) c = static_cast<char>(byte(generator));
    const PrintedDocument document = read_printer_stream(stream);
    for (const PrintedPage& page : document.pages) {
      ASSERT_LE(page.lines.size(), 66u);
      for (const std::string& line : page.lines) {
        // size() counts bytes, so this holds a page line to one byte a column; the UTF-8 check is
        // made on document_text() instead.
        ASSERT_LE(line.size(), 80u);
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
        // comparison.
        for (char c : line) ASSERT_GE(static_cast<uint8_t>(c), 32) << "a control byte printed";
      }
    }
    // At most ten named unknown commands, one line counting the rest, and one for a command cut
    // off by the end of the stream.
    ASSERT_LE(document.warnings.size(), 12u);
    const std::string text = document_text(document);
    ASSERT_TRUE(valid_utf8(text));
    for (char c : text) {
      const auto u = static_cast<uint8_t>(c);
      // Bytes of multi-byte UTF-8 sequences are 0x80 or more and so pass the first test. int(u)
      // makes the message show a number, not the raw character.
      ASSERT_TRUE(u >= 32 || c == '\n' || c == '\f') << "control byte " << int(u) << " in the text";
    }
  }
}

}  // namespace
