// The line editor of the first page, driven by scripted keys against the screen model.
#include "velcon/station_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stationfiles/station_record.h"
#include "support/test_support.h"

namespace {

// The template's first 62 characters as the screen shows them (degree signs in UTF-8).
const std::string shown_name = std::string(40, '-');
// With the opening quotation mark and the 40 dashes, these 21 characters fill columns 1 to 62: the
// name lies in 2 to 41, the position in 42 to 62. A degree sign takes two bytes in UTF-8, so
// substr() offsets equal columns just up to the first of them.
const std::string shown_position = " __\u00B0__._'N ___\u00B0__._'W";

struct EditorRun {
  std::string row7;    // screen row 7, UTF-8, trailing blanks removed
  std::string record;  // the record after the entry
  int cursor_column;
  std::size_t keys_left;
};

// The template is drawn first and the cursor set on column 2, just after the quotation mark, so
// that screen and record start alike. The entry changes `record` in place. A script that runs out
// before the entry ends throws InputEnded, and then there is no result.
EditorRun run_editor(ScriptedKeys& script) {
  Console console = scripted_console(script);
  std::string record = station_record_template();
  console_locate(console, 7, 1);
  console_print(console, std::string_view(record).substr(0, 62));
  console_locate(console, 7, 2);
  edit_station_line(console, record);
  return {screen_row_text(console.screen, 7), record, screen_cursor_column(console.screen),
          script.keys.size()};
}

// The record expected after typing `typed` (CP437) over the template from position 2.
std::string record_with(std::string_view typed, int from_position = 2) {
  // Positions count from 1 and string indices from 0: position 62 replaces index 61. As many
  // characters go out as come in, which keeps the record's length.
  std::string r = station_record_template();
  r.replace(from_position - 1, typed.size(), typed);
  return r;
}

TEST(StationEditor, SixtyOneCharactersEndTheEntry) {
  ScriptedKeys script;
  std::string typed;
  // 61 keys fill positions 2 to 62 exactly. The letters run from A to Z and start over; the last
  // one (i = 60) is I.
  for (int i = 0; i < 61; ++i) typed += static_cast<char>('A' + i % 26);
  type_text(script, typed);
  type_text(script, "Z");  // not taken: the entry has ended
  EditorRun got = run_editor(script);
  EXPECT_EQ(got.row7, "\"" + typed);
  EXPECT_EQ(got.record, record_with(typed));
  // 62 characters shown on the screen, 3 for "--(", 12 for the file name field and 2 for the
  // closing parenthesis and quotation mark.
  EXPECT_EQ(got.record.size(), 79u);
  EXPECT_EQ(got.keys_left, 1u);
  EXPECT_EQ(got.cursor_column, 63);
}

TEST(StationEditor, EnterAtOnceKeepsTheTemplate) {
  ScriptedKeys script;
  type_text(script, "\r");
  EditorRun got = run_editor(script);
  EXPECT_EQ(got.row7, "\"" + shown_name + shown_position);
  EXPECT_EQ(got.record, station_record_template());
}

struct KeyCase {
  const char* what;
  std::vector<Key> keys;
  std::string want_row7;
  std::string want_record;
};

Key key(char c) { return Key{static_cast<uint8_t>(c), false}; }
std::vector<Key> keys_of(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(key(c));
  return keys;
}
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<Key> left = {extended_key(75)};
const std::vector<Key> right = {extended_key(77)};
const std::vector<Key> backspace = {Key{8, false}};
const std::vector<Key> enter = {Key{13, false}};

TEST(StationEditor, EditingKeys) {
  const std::string rest_of_row = shown_name + shown_position;  // positions 2..62
  // The offset given to substr() is the number of positions the keys have replaced or passed over:
  // "AB---C" covers 6. In the Backspace case with 41 A's, these fill positions 2 to 42 and B falls
  // on 43, whose underscore comes back. The literal with "\x1b" is split because the C after it
  // would be read as another hex digit.
  const std::vector<KeyCase> cases = {
      {"cursor right over the template keeps it",
       keys_of("AB") + right + right + right + keys_of("C") + enter,
       "\"AB---C" + rest_of_row.substr(6), record_with("AB---C")},
      {"cursor left and type over", keys_of("ABC") + left + left + keys_of("X") + enter,
       "\"AXC" + rest_of_row.substr(3), record_with("AXC")},
      {"cursor left and Backspace at the left end do nothing",
       left + backspace + left + keys_of("X") + enter, "\"X" + rest_of_row.substr(1),
       record_with("X")},
      {"Backspace puts the template's character back on the screen and in the record",
       keys_of("ABC") + backspace + enter, "\"AB" + rest_of_row.substr(2), record_with("AB")},
      {"Backspace in the position puts its template character back",
       keys_of(std::string(41, 'A') + "B") + backspace + enter,
       "\"" + std::string(41, 'A') + rest_of_row.substr(41), record_with(std::string(41, 'A'))},
      {"Backspace then typing fills the blanked position",
       keys_of("ABC") + backspace + backspace + keys_of("YZ") + enter,
       "\"AYZ" + rest_of_row.substr(3), record_with("AYZ")},
      {"a quotation mark is refused", keys_of("A\"B") + enter, "\"AB" + rest_of_row.substr(2),
       record_with("AB")},
      {"Tab, Escape and other control characters are refused",
       keys_of("A\tB\x1b"
               "C\x01") +
           enter,
       "\"ABC" + rest_of_row.substr(3), record_with("ABC")},
      {"other extended keys are ignored",
       keys_of("A") + std::vector<Key>{extended_key(71), extended_key(83), extended_key(59)} +
           keys_of("B") + enter,
       "\"AB" + rest_of_row.substr(2), record_with("AB")},
      {"commas and CP437 letters are stored", keys_of("A, \x82") + enter,
       "\"A, \u00E9" + rest_of_row.substr(4), record_with("A, \x82")},
  };
  for (const KeyCase& c : cases) {
    ScriptedKeys script;
    script.keys.assign(c.keys.begin(), c.keys.end());
    EditorRun got = run_editor(script);
    EXPECT_EQ(got.row7, c.want_row7) << c.what;
    EXPECT_EQ(got.record, c.want_record) << c.what;
    // An empty script shows that refused and ignored keys are consumed too, and that nothing
    // before Enter ended the entry.
    EXPECT_EQ(got.keys_left, 0u) << c.what;
  }
}

TEST(StationEditor, CursorRightPastPosition62EndsTheEntry) {
  ScriptedKeys script;
  // The cursor starts at position 2, so the 61st move would lead to 63. That ends the entry
  // without Enter, and Q stays in the script.
  for (int i = 0; i < 61; ++i) script.keys.push_back(extended_key(77));
  type_text(script, "Q");
  EditorRun got = run_editor(script);
  EXPECT_EQ(got.record, station_record_template());
  EXPECT_EQ(got.keys_left, 1u);
}

TEST(StationEditor, TypingAtPosition62AfterCursorMovesEnds) {
  ScriptedKeys script;
  // 60 moves from position 2 stop on 62, still inside the entry. X is stored there and ends it, so
  // Q is left.
  for (int i = 0; i < 60; ++i) script.keys.push_back(extended_key(77));
  type_text(script, "XQ");
  EditorRun got = run_editor(script);
  EXPECT_EQ(got.row7, "\"" + shown_name + " __\u00B0__._'N ___\u00B0__._'X");
  EXPECT_EQ(got.record, record_with("X", 62));
  EXPECT_EQ(got.keys_left, 1u);
}

}  // namespace
