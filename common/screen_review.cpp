/*
 * Turns a key into a new rows_back worked out from the present one, leaving the upper bound to the
 * clamp in screen_show_rows_back.
 */
#include "common/screen_review.h"

#include <algorithm>

bool screen_review_key(Screen& screen, const Key& key) {
  const std::size_t back = screen.rows_back;
  if (!key.extended) {
    screen_show_rows_back(screen, 0);
    return false;
  }
  switch (key.code) {
    case scan_code::page_up:
      screen_show_rows_back(screen, back + review_page_rows);
      return true;
    case scan_code::page_down:
      // The subtraction is unsigned: from 10 rows back, min takes off 10 rather than 24 and gives
      // 0.
      screen_show_rows_back(screen, back - std::min(back, review_page_rows));
      return true;
    case scan_code::home:
      screen_show_rows_back(screen, screen_kept_row_count(screen));
      return true;
    case scan_code::end:
      screen_show_rows_back(screen, 0);
      return true;
    default:
      screen_show_rows_back(screen, 0);
      return false;
  }
}
