// The keys that look back through the rows that scrolled off the screen: PgUp and PgDn a
// page back and forward, Home the oldest kept rows, End the live rows again.
#pragma once

#include <cstddef>

#include "common/keyboard.h"
#include "common/screen.h"

// A page is the 24 rows that scroll.
inline constexpr std::size_t review_page_rows = scroll_rows;

// True when `key` is one of the four review keys (the extended keys PgUp 73, PgDn 81,
// Home 71, End 79); the shown rows then move, as far as there are kept rows. Any other key
// brings back the live screen and gives false, for the caller to take as it always does.
bool screen_review_key(Screen& screen, const Key& key);
