// A text answer together with the screen row its prompt stands on, so that an answer that
// must be typed again can be asked for on that same row.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

struct RowAnswer {
  std::string text;    // the answer, by the rules of ask_text
  int prompt_row = 0;  // the row of the prompt, after any scrolling the answer caused
};

// As ask_text (a comma outside quotes refused with "?Redo from start" and the prompt shown
// again on the next row), also giving the prompt's row.
RowAnswer ask_text_on_row(Console& console, std::string_view prompt, AnswerEnd end);

// Blanks the rows from the prompt's row to the cursor's (the refused answer and whatever
// its line end reached) and puts the cursor at column 1 of the prompt's row.
void clear_answer_rows(Console& console, const RowAnswer& answer);

// Blanks one row and puts the cursor at its column 1.
void blank_screen_row(Console& console, int row);
