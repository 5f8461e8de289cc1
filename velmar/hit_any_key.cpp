/*
 * Places the prompt, then blocks in one of two console waits picked by the caller's scrollback
 * choice.
 */
#include "velmar/hit_any_key.h"

void hit_any_key_to_continue(Console& console, int column, Scrollback scrollback) {
  console_locate(console, hit_any_key_row, column);
  console_print(console, hit_any_key_text);
  if (scrollback == Scrollback::on) {
    (void)console_wait_key_looking_back(console);
  } else {
    console_wait_any_key(console);
  }
}
