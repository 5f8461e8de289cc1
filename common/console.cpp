#include "common/console.h"

#include <cmath>
#include <string>

#include "common/number_scanner.h"
#include "common/screen_review.h"

namespace {

inline constexpr size_t longest_line = 255;  // typed characters kept by a line read
inline constexpr std::string_view redo_message = "?Redo from start";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool has_comma_outside_quotes(std::string_view line) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) return true;
  }
  return false;
}

void show(Console& console, bool force) {
  if (console.io.show) console.io.show(console.screen, force);
}

// Takes back the last echoed character: the cursor steps back one cell (to column 80 of the
// row above when it stands at column 1) and that cell becomes blank.
void unecho_char(Screen& screen) {
  if (screen.wrap_pending) {
    screen.wrap_pending = false;  // the character is in column 80, under the cursor
  } else if (screen.column > 1) {
    --screen.column;
  } else if (screen.row > 1) {
    --screen.row;
    screen.column = screen_columns;
  } else {
    return;
  }
  ScreenCell& cell =
      screen.cells[static_cast<size_t>(screen.row - 1)][static_cast<size_t>(screen.column - 1)];
  cell = ScreenCell{' ', screen.foreground, screen.background};
  ++screen.revision;
}

std::string prompt_item(std::string_view prompt, const AskStyle& style) {
  std::string item(prompt);
  if (style.add_question_mark) item += "? ";
  return item;
}

}  // namespace

void refuse_answer(Console& console) {
  console_print(console, redo_message);
  console_newline(console);
}

void console_print(Console& console, std::string_view item) { screen_print(console.screen, item); }

void console_newline(Console& console) { screen_newline(console.screen); }

void console_print_line(Console& console, std::string_view item) {
  screen_print(console.screen, item);
  screen_newline(console.screen);
}

void console_next_zone(Console& console) { screen_next_zone(console.screen); }

void console_move_to_column(Console& console, int column) {
  screen_move_to_column(console.screen, column);
}

void console_locate(Console& console, int row, int column) {
  screen_locate(console.screen, row, column);
}

void console_clear(Console& console) { screen_clear(console.screen); }

void console_set_colours(Console& console, uint8_t foreground, uint8_t background, uint8_t border) {
  screen_set_colours(console.screen, foreground, background, border);
}

Key console_wait_key(Console& console) {
  show(console, true);
  if (!console.io.wait_key) throw InputEnded();
  return console.io.wait_key();
}

std::optional<Key> console_poll_key(Console& console) {
  show(console, false);
  if (!console.io.poll_key) return std::nullopt;
  return console.io.poll_key();
}

Key console_wait_key_looking_back(Console& console) {
  for (;;) {
    const Key key = console_wait_key(console);
    if (!screen_review_key(console.screen, key)) return key;
  }
}

void console_wait_any_key(Console& console) { (void)console_wait_key(console); }

std::string console_read_line(Console& console, AnswerEnd end, Scrollback scrollback) {
  std::string line;
  for (;;) {
    Key key = scrollback == Scrollback::on ? console_wait_key_looking_back(console)
                                           : console_wait_key(console);
    if (key.extended) continue;
    if (key.code == key_code::enter) break;
    if (key.code == key_code::backspace) {
      if (!line.empty()) {
        line.pop_back();
        unecho_char(console.screen);
      }
      continue;
    }
    // Control codes (and DEL) are not typed characters.
    if (key.code < 0x20 || key.code == 0x7F) continue;
    if (line.size() >= longest_line) continue;
    line += static_cast<char>(key.code);
    screen_put_char(console.screen, key.code);
  }
  if (end == AnswerEnd::next_row) screen_newline(console.screen);
  return line;
}

std::optional<std::string> answer_text_item(std::string_view line) {
  if (has_comma_outside_quotes(line)) return std::nullopt;
  std::string_view text = trim_blanks(line);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    size_t close = text.find('"');
    // A line without its closing quote takes the rest of the line.
    if (close == std::string_view::npos) return std::string(text);
    // Text after the closing quote would be silently lost; such a line is refused instead.
    if (!trim_blanks(text.substr(close + 1)).empty()) return std::nullopt;
    return std::string(text.substr(0, close));
  }
  return std::string(text);
}

std::optional<double> answer_number(std::string_view line) {
  std::string_view text = trim_blanks(line);
  if (text.empty()) return 0.0;
  const std::optional<double> value =
      scan_number(text, {.extent = NumberExtent::whole_item, .d_exponent = true});
  // A value too large for a double is refused. One too small to tell from zero comes back as
  // zero and is taken: the user typed a valid number that simply rounds to nothing.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

bool answer_starts_with(std::string_view answer, char letter) {
  return !answer.empty() && (answer.front() == letter || answer.front() == letter - 'A' + 'a');
}

bool answer_is_yes(std::string_view answer) { return answer_starts_with(answer, 'Y'); }

std::string ask_text(Console& console, std::string_view prompt, AskStyle style) {
  std::string item = prompt_item(prompt, style);
  for (;;) {
    console_print(console, item);
    std::string line = console_read_line(console, style.end, style.scrollback);
    if (auto answer = answer_text_item(line)) return *answer;
    refuse_answer(console);
  }
}

double ask_number(Console& console, std::string_view prompt, AskStyle style) {
  std::string item = prompt_item(prompt, style);
  for (;;) {
    console_print(console, item);
    std::string line = console_read_line(console, style.end, style.scrollback);
    if (auto value = answer_number(line)) return *value;
    refuse_answer(console);
  }
}

bool ask_yes_no(Console& console, std::string_view prompt, AskStyle style) {
  return answer_is_yes(ask_text(console, prompt, style));
}
