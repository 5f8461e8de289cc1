// Tests of the console answer rules: the typed line with echo and editing, the text and
// number items, "?Redo from start", yes/no, and the refreshes before key reads.
#include "common/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The cast is needed because std::string takes an unsigned count, so n must not be negative.
std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// A refused line is nullopt and not an empty string, because an empty string is itself a valid
// answer to an empty or blank line.
struct TextCase {
  std::string line;
  std::optional<std::string> answer;  // nothing: refused
};

TEST(AnswerRules, TextItemOfATypedLine) {
  // Blanks outside quotation marks are stripped and those inside are kept. The marks themselves
  // are dropped when the item begins with one; in A"B,C"D they stay in the answer, yet still keep
  // the comma from splitting the line.
  const std::vector<TextCase> cases = {
      {"SEATTLE", "SEATTLE"},
      {"   PORT  TOWNSEND   ", "PORT  TOWNSEND"},
      {"", ""},
      {"    ", ""},
      {"\"  A, B  \"", "  A, B  "},
      {"  \"QUOTED\"  ", "QUOTED"},
      {"\"NO CLOSING QUOTE  ", "NO CLOSING QUOTE"},  // to the end of the line
      {"A\"B,C\"D", "A\"B,C\"D"},                    // the comma is inside quotes
      {"A,B", std::nullopt},
      {",", std::nullopt},
      {"\"AB\",C", std::nullopt},
      {"\"AB\" X", std::nullopt},  // text after the closing quote would be lost
  };
  for (const TextCase& c : cases) {
    auto got = answer_text_item(c.line);
    EXPECT_EQ(got, c.answer) << "line [" << c.line << "]";
  }
}

// An empty line is the number 0.0, so a refusal needs its own state, nullopt.
struct NumberCase {
  std::string line;
  std::optional<double> value;  // nothing: refused
};

// The answer rules around the number (number_scanner_test has the syntax): blanks on either
// side stripped, an empty answer 0, the D exponent taken, a value beyond a double refused
// unless it rounds to zero.
TEST(AnswerRules, NumberOfATypedLine) {
  const std::vector<NumberCase> cases = {
      {"", 0.0},
      {"   ", 0.0},
      {"42", 42.0},
      {"  12.5  ", 12.5},
      {"\t-.5\t", -0.5},
      {"2.5D-2", 0.025},
      {"1.7976931348623157E308", 1.7976931348623157e308},
      {"1E-999", 0.0},  // too small to tell from zero: zero
      {"1E999", std::nullopt},
      {"-1E400", std::nullopt},
      {"1" + repeat('0', 400), std::nullopt},
      {"1E", std::nullopt},
      {"1 2", std::nullopt},
      {"1,2", std::nullopt},
      {"12A", std::nullopt},
      {"%5", std::nullopt},
      {"INF", std::nullopt},
      {"\"5\"", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    auto got = answer_number(c.line);
    // The values are compared exactly, so 2.5D-2 must give the very double of the literal 0.025.
    // The message is cut at 40 characters because one case is a line of 401.
    EXPECT_EQ(got, c.value) << "line [" << c.line.substr(0, 40) << "]";
  }
}

// Everything after the first character is ignored, so "yup" is yes and "NY" is not. A leading
// blank is not skipped, which makes " Y" a no, and so is an empty answer.
TEST(AnswerRules, YesByFirstCharacter) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Y", true}, {"y", true},   {"YES", true}, {"yup", true}, {"N", false},
      {"", false}, {"NY", false}, {"OK", false}, {" Y", false},
  };
  for (const auto& [answer, yes] : cases) EXPECT_EQ(answer_is_yes(answer), yes) << answer;
}

TEST(AnswerRules, OneLetterChoicesByFirstCharacterInEitherCase) {
  struct Case {
    std::string answer;
    char letter;
    bool starts;
  };
  // The listed letter is a capital and the answer may be in either case. An empty answer starts
  // with no letter, a leading blank counts as the first character, and the byte 0x88, outside
  // ASCII, must not be folded into H.
  const std::vector<Case> cases = {
      {"c", 'C', true}, {"CURRENTS", 'C', true}, {"T", 'C', false},   {"m", 'M', true},
      {"n", 'N', true}, {"", 'N', false},        {"quit", 'Q', true}, {" Q", 'Q', false},
      {"h", 'H', true}, {"\x88", 'H', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(answer_starts_with(c.answer, c.letter), c.starts) << c.answer << " " << c.letter;
}

// Each ask prints its prompt as an item of the row (after whatever the row holds), echoes
// the typed line, refuses a line that is not one item (or not one number) with "?Redo from
// start" and asks again, and leaves the cursor on the next row or after the answer.
TEST(ConsoleAsk, PromptAnswerRefusalAndCursor) {
  using Ask = std::function<std::string(Console&)>;
  // These three helpers return the call to make later, so one table can hold text, number and
  // yes/no asks. They capture by copy because the helper's own parameters are gone when the Ask
  // finally runs.
  const auto text = [](const char* prompt, AskStyle style) -> Ask {
    return [=](Console& console) { return ask_text(console, prompt, style); };
  };
  const auto number = [](const char* prompt) -> Ask {
    return [=](Console& console) {
      std::ostringstream out;
      // The default stream format writes 7.0 as "7" and 0.0 as "0", which lets number answers be
      // compared as strings like the others.
      out << ask_number(console, prompt);
      return out.str();
    };
  };
  const auto yes_no = [](const char* prompt, AskStyle style) -> Ask {
    return [=](Console& console) {
      return std::string(ask_yes_no(console, prompt, style) ? "yes" : "no");
    };
  };
  struct Case {
    const char* name;
    std::string before;  // printed first, from column 1
    std::vector<std::string> lines;
    Ask ask;
    std::string answer;
    std::vector<std::string> rows;  // the typed blanks are echoed; rows drop trailing ones
    Cursor cursor;
  };
  // The expected cursors follow from the echoed text. "STATION: " takes 9 columns and "  SEATTLE "
  // with its blanks 10, so an answer that stays on the line leaves the cursor at column 20. The 18
  // characters of "INTERVAL (HOURS)? " do not fit after 70 dashes on an 80-column row, so that
  // prompt moves to row 2 and the cursor ends on row 3.
  const std::vector<Case> cases = {
      {"prompt as quoted, next row",
       "",
       {"  SEATTLE "},
       text("STATION: ", {false, AnswerEnd::next_row}),
       "SEATTLE",
       {"STATION:   SEATTLE"},
       {2, 1}},
      {"question mark added",
       "",
       {"  SEATTLE "},
       text("STATION: ", {true, AnswerEnd::next_row}),
       "SEATTLE",
       {"STATION: ?   SEATTLE"},
       {2, 1}},
      {"cursor stays on the line",
       "",
       {"  SEATTLE "},
       text("STATION: ", {false, AnswerEnd::stay_on_line}),
       "SEATTLE",
       {"STATION:   SEATTLE"},
       {1, 20}},
      {"the prompt is an item: one that does not fit the row starts the next",
       repeat('-', 70),
       {"7"},
       number("INTERVAL (HOURS)? "),
       "7",
       {repeat('-', 70), "INTERVAL (HOURS)? 7"},
       {3, 1}},
      {"refused lines are asked again; an empty number is 0",
       "",
       {"1,2", "ABC", ""},
       number("START "),
       "0",
       {"START 1,2", "?Redo from start", "START ABC", "?Redo from start", "START"},
       {6, 1}},
      {"a refusal right after an answer that stays on the line",
       "",
       {"A,B", "Y"},
       yes_no("MORE (Y/N) ? ", {false, AnswerEnd::stay_on_line}),
       "yes",
       {"MORE (Y/N) ? A,B?Redo from start", "MORE (Y/N) ? Y"},
       {2, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys keys;
    // All lines are queued before the ask starts, the refused ones first, so the retry after
    // "?Redo from start" finds its next line waiting.
    for (const std::string& line : c.lines) type_line(keys, line);
    Console console = scripted_console(keys);
    // Printed through the console before the ask, so that the prompt has to deal with a cursor
    // that is not at column 1.
    console_print(console, c.before);
    EXPECT_EQ(c.ask(console), c.answer);
    expect_screen_rows(console.screen, c.rows);
    expect_cursor(console.screen, c.cursor);
    // An empty queue shows that the ask went on reading until the last scripted line and took that
    // one as its answer.
    EXPECT_TRUE(keys.keys.empty());
  }
}

TEST(ConsoleReadLine, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string line;
    std::string row;
  };
  // The cast goes through uint8_t because char may be signed: '\x82' would then be negative and
  // could not initialize the key code within braces.
  auto k = [](char c) { return Key{static_cast<uint8_t>(c), false}; };
  const Key bs{key_code::backspace, false};
  // The expected line is in CP437 bytes while the expected row is UTF-8 text, hence "\x82\xF8"
  // beside "é°" in the last case.
  const std::vector<Case> cases = {
      {"backspace removes the last character", {k('A'), k('B'), bs, k('C')}, "AC", "> AC"},
      {"backspace on an empty line keeps the prompt", {bs, bs, k('X')}, "X", "> X"},
      {"control and extended keys are ignored",
       {k('A'), extended_key(scan_code::left), k('\t'), k('\x1B'), extended_key(scan_code::f1),
        k('B')},
       "AB",
       "> AB"},
      {"CP437 characters are typed", {k('\x82'), k('\xF8')}, "\x82\xF8", "> é°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys keys;
    for (const Key& key : c.keys) keys.keys.push_back(key);
    // Enter is added here for all cases, so their tables list just the keys typed before it.
    keys.keys.push_back(Key{key_code::enter, false});
    Console console = scripted_console(keys);
    console_print(console, "> ");
    EXPECT_EQ(console_read_line(console, AnswerEnd::next_row), c.line);
    expect_screen_rows(console.screen, {c.row});
  }
}

// After 78 characters of prompt, A and B fill columns 79 and 80 and C wraps to the next row. The
// first Backspace takes back C, the second has to cross the wrap to take back B, and Z then lands
// in column 80.
TEST(ConsoleReadLine, EchoWrapsAndBackspaceReturnsAcrossTheWrap) {
  ScriptedKeys keys;
  type_text(keys, "ABC");
  keys.keys.push_back(Key{key_code::backspace, false});
  keys.keys.push_back(Key{key_code::backspace, false});
  type_line(keys, "Z");
  Console console = scripted_console(keys);
  console_print(console, repeat('P', 78));
  EXPECT_EQ(console_read_line(console, AnswerEnd::next_row), "AZ");
  expect_screen_rows(console.screen, {repeat('P', 78) + "AZ"});
  expect_cursor(console.screen, {2, 1});  // 80 characters and Enter take one row
}

TEST(ConsoleReadLine, ReviewKeysLookBackWhileALineIsTyped) {
  struct Case {
    const char* name;
    Scrollback scrollback;
    std::vector<Key> keys;
    std::optional<std::string> line;  // nothing: the input ends while the line is read
    std::string shown_row1;
  };
  auto k = [](char c) { return Key{static_cast<uint8_t>(c), false}; };
  const Key page_up = extended_key(scan_code::page_up);
  const Key home = extended_key(scan_code::home);
  const std::vector<Case> cases = {
      {"PgUp looks a page back halfway through the line",
       Scrollback::on,
       {k('A'), page_up},
       std::nullopt,
       "LINE 27"},
      {"Home looks at the oldest kept row", Scrollback::on, {home}, std::nullopt, "LINE 1"},
      {"the next typed key brings back the live rows and is typed",
       Scrollback::on,
       {k('A'), page_up, home, k('B'), k('\r')},
       "AB",
       "LINE 51"},
      {"Backspace after looking back takes back the typed character",
       Scrollback::on,
       {k('A'), home, Key{key_code::backspace, false}, k('C'), k('\r')},
       "C",
       "LINE 51"},
      {"without scrollback the keys are ignored",
       Scrollback::off,
       {k('A'), page_up, home},
       std::nullopt,
       "LINE 51"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys keys;
    // No Enter is added here. The cases that expect a line bring their own '\r'; in the others the
    // keys run out while the view is still moved back, which is the state the check of the top row
    // needs.
    for (const Key& key : c.keys) keys.keys.push_back(key);
    Console console = scripted_console(keys);
    // 73 lines: 50 have scrolled off, rows 1..23 hold lines 51 to 73.
    for (int n = 1; n <= 73; ++n) console_print_line(console, "LINE " + std::to_string(n));
    console_print(console, "> ");
    if (c.line) {
      EXPECT_EQ(console_read_line(console, AnswerEnd::stay_on_line, c.scrollback), *c.line);
      // This reads the live row 24, to show that the review keys left no trace in the echoed line.
      EXPECT_EQ(screen_row_text(console.screen, 24), "> " + *c.line);
    } else {
      // The exception ends the read without bringing back the live rows, so the check below still
      // sees the view that the last review key chose.
      EXPECT_THROW(console_read_line(console, AnswerEnd::stay_on_line, c.scrollback), InputEnded);
    }
    EXPECT_EQ(screen_shown_row_text(console.screen, 1), c.shown_row1);
  }
}

// The first six keys move the view and are consumed by the wait itself. F1 is the first that is
// not a review key, so it is the one returned.
TEST(ConsoleKeys, WaitLookingBackReturnsTheFirstOtherKeyOnTheLiveScreen) {
  ScriptedKeys keys;
  for (uint8_t scan : {scan_code::page_up, scan_code::page_up, scan_code::page_down,
                       scan_code::home, scan_code::end, scan_code::home, scan_code::f1}) {
    keys.keys.push_back(extended_key(scan));
  }
  Console console = scripted_console(keys);
  for (int n = 1; n <= 73; ++n) console_print_line(console, "LINE " + std::to_string(n));
  const Key key = console_wait_key_looking_back(console);
  EXPECT_TRUE(key.extended);
  EXPECT_EQ(key.code, scan_code::f1);
  // The Home before F1 had moved the view back, so zero here means that F1 itself restored the
  // live rows before the wait returned.
  EXPECT_EQ(console.screen.rows_back, 0u);
  // Seven keys need seven shows: a wait that showed the screen once at its start would leave the
  // user without sight of the rows a review key brought up.
  EXPECT_EQ(keys.shows, 7) << "the front is shown before every key";
}

// Of the 300 characters typed, the last 45 are neither stored nor echoed, but Enter still ends the
// line. The 255 kept ones fill three rows of 80 and 15 columns of the fourth, so the cursor ends
// on row 5.
TEST(ConsoleReadLine, AtMost255Characters) {
  ScriptedKeys keys;
  type_line(keys, repeat('x', 300));
  Console console = scripted_console(keys);
  EXPECT_EQ(console_read_line(console, AnswerEnd::next_row), repeat('x', 255));
  expect_screen_rows(console.screen,
                     {repeat('x', 80), repeat('x', 80), repeat('x', 80), repeat('x', 15)});
  expect_cursor(console.screen, {5, 1});
}

// The four characters have no Enter after them. The read must throw and not hand back "PART" as if
// the user had finished the line.
TEST(ConsoleReadLine, EndOfInputWhileTypingEndsTheRead) {
  ScriptedKeys keys;
  type_text(keys, "PART");
  Console console = scripted_console(keys);
  EXPECT_THROW(console_read_line(console, AnswerEnd::next_row), InputEnded);
}

TEST(ConsoleKeys, FrontIsShownBeforeEveryKeyRead) {
  // The callbacks below write to this log by reference, so it is declared before the console that
  // holds them and outlives it.
  std::vector<std::string> log;
  Console console;
  // The force flag is logged as "show!" because the two kinds of read differ in it: a blocking
  // wait forces the show, a poll does not.
  console.io.show = [&log](const Screen&, bool force) { log.push_back(force ? "show!" : "show"); };
  console.io.wait_key = [&log]() {
    log.push_back("wait");
    return extended_key(scan_code::page_down);
  };
  console.io.poll_key = [&log]() -> std::optional<Key> {
    log.push_back("poll");
    return Key{'Q', false};
  };
  Key key = console_wait_key(console);
  EXPECT_TRUE(key.extended);
  EXPECT_EQ(key.code, scan_code::page_down);
  console_wait_any_key(console);  // an extended key counts as any key
  auto polled = console_poll_key(console);
  // An ASSERT, because the next line dereferences the value and must not run without one.
  ASSERT_TRUE(polled.has_value());
  EXPECT_EQ(polled->code, 'Q');
  // The order matters as much as the entries: each show has to come before its wait or poll, or a
  // prompt could stay unseen while the program waits for its answer.
  EXPECT_EQ(log, (std::vector<std::string>{"show!", "wait", "show!", "wait", "show", "poll"}));
}

}  // namespace
