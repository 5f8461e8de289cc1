#include "common/answer_row.h"

#include <algorithm>

namespace {

// Rows taken by a prompt and its echoed answer from column 1: every 80 characters make a
// row, and the last row is counted once whether the line end followed or not.
int rows_taken(std::size_t characters) {
  if (characters == 0) return 1;
  return static_cast<int>((characters + screen_columns - 1) / screen_columns);
}

}  // namespace

RowAnswer ask_text_on_row(Console& console, std::string_view prompt, AnswerEnd end) {
  for (;;) {
    const int prompt_column = screen_cursor_column(console.screen);
    console_print(console, prompt);
    const std::string line = console_read_line(console, end);
    const std::size_t characters =
        static_cast<std::size_t>(prompt_column - 1) + prompt.size() + line.size();
    const int below = end == AnswerEnd::next_row ? 0 : 1;
    const int row = screen_cursor_row(console.screen) - rows_taken(characters) + below;
    if (std::optional<std::string> item = answer_text_item(line)) {
      return {*item, std::max(row, 1)};
    }
    refuse_answer(console);
  }
}

void blank_screen_row(Console& console, int row) {
  console_locate(console, row, 1);
  console_print(console, std::string(screen_columns, ' '));
  console_locate(console, row, 1);
}

void clear_answer_rows(Console& console, const RowAnswer& answer) {
  const int last = screen_cursor_row(console.screen);
  for (int row = last; row >= answer.prompt_row; --row) blank_screen_row(console, row);
}
