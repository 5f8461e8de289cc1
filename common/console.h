// The console of both programs: the screen model, the keyboard behind it, and the rules of
// console answers (one line, one item, "?Redo from start", yes/no by first character).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/keyboard.h"
#include "common/screen.h"

// Thrown by a key or line read when the input has ended (headless input at its end).
struct InputEnded : std::runtime_error {
  InputEnded() : std::runtime_error("input ended") {}
};
// Thrown by a key read or poll after SIGINT, SIGTERM, SIGHUP or SIGQUIT, so that the stack unwinds
// (temporary files are removed on the way) and the program ends with 128 + signal.
struct Interrupted : std::runtime_error {
  int signal_number;
  explicit Interrupted(int sig) : std::runtime_error("interrupted"), signal_number(sig) {}
};

// The platform behind the console: where keys come from and where the screen is shown.
// Tests fill it with scripted keys; the program shell with a terminal or headless input.
struct ConsoleIo {
  std::function<Key()> wait_key;                 // waits; throws InputEnded or Interrupted
  std::function<std::optional<Key>()> poll_key;  // a pending key or nothing, no waiting
  // Mirrors the screen; `force` is true before every wait for a key, false while a
  // report runs (the front then refreshes at most about 30 times a second).
  std::function<void(const Screen&, bool force)> show;
};

struct Console {
  Screen screen;
  ConsoleIo io;
};

// Output, as on the Screen functions (items follow the item rule).
void console_print(Console& console, std::string_view item);
void console_newline(Console& console);
void console_print_line(Console& console, std::string_view item);  // item, then a line end
void console_next_zone(Console& console);
void console_move_to_column(Console& console, int column);
void console_locate(Console& console, int row, int column);
void console_clear(Console& console);
void console_set_colours(Console& console, uint8_t foreground, uint8_t background, uint8_t border);

// Keys: refreshes the front, then waits for one key, not echoed.
Key console_wait_key(Console& console);
// Whether a wait lets a person look back through the rows that scrolled off the screen
// (PgUp, PgDn, Home, End; common/screen_review.h) before it takes a key as it always does.
enum class Scrollback { off, on };
// As console_wait_key, but the review keys move the shown rows and the wait goes on; the
// first other key is returned, with the live screen shown again. The review keys are
// taken as review keys even when no row has scrolled off (they then move nothing), so
// that they never leave a wait that has nothing to show yet.
Key console_wait_key_looking_back(Console& console);
// A pending key or nothing, without waiting (reports' quit key).
std::optional<Key> console_poll_key(Console& console);
// "HIT ANY KEY TO CONTINUE." style wait: any key, extended keys included, is discarded.
void console_wait_any_key(Console& console);

// Where the cursor goes once an answer has been typed.
enum class AnswerEnd {
  next_row,     // Enter moves to column 1 of the next row
  stay_on_line  // the cursor stays right after the typed text
};

struct AskStyle {
  bool add_question_mark = false;  // print "? " after the prompt
  AnswerEnd end = AnswerEnd::next_row;
  Scrollback scrollback = Scrollback::off;
};

// Reads one line with echo: Backspace removes the last typed character, Enter ends, at most
// 255 characters (further ones ignored), other control and extended keys ignored.
// The raw line, CP437; the cursor follows `end`. With Scrollback::on the review keys look
// back at any moment, also in the middle of a typed line, which is kept as typed: the
// first other key brings back the live screen and is then taken as always.
std::string console_read_line(Console& console, AnswerEnd end,
                              Scrollback scrollback = Scrollback::off);

// Prompt and text answer: the prompt is printed as an item (plus "? " if asked), the line
// read; a comma outside double quotes refuses it ("?Redo from start", a line end, the prompt
// again). The answer loses leading and trailing blanks; a quoted answer is the text
// between the quotes.
std::string ask_text(Console& console, std::string_view prompt, AskStyle style = {});
// As ask_text, but the answer must be one number (an empty answer is 0); anything else,
// a number beyond the range of a double included, is refused with "?Redo from start".
double ask_number(Console& console, std::string_view prompt, AskStyle style = {});
// Yes when the first character of the answer is "Y" or "y".
bool ask_yes_no(Console& console, std::string_view prompt, AskStyle style = {});

// Says that a line was refused ("?Redo from start"), where the cursor stands after the
// answer, and ends the row.
void refuse_answer(Console& console);

// The answer rules on their own, for tests and fuzzing: the text item of a typed line, or
// nothing when the line must be refused.
std::optional<std::string> answer_text_item(std::string_view line);
// The number of a typed line, or nothing when it must be refused.
std::optional<double> answer_number(std::string_view line);
// Whether an answer's first character is `letter` (an upper-case letter) in either case: the
// test of every one-letter choice (Y/N, T/C, E/M, H/D, Q).
bool answer_starts_with(std::string_view answer, char letter);
// answer_starts_with(answer, 'Y').
bool answer_is_yes(std::string_view answer);
