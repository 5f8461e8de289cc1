// "HIT ANY KEY TO CONTINUE." on row 25 of a velmar screen, and the wait for the key that
// leaves the screen.
#pragma once

#include <string_view>

#include "common/console.h"

inline constexpr std::string_view hit_any_key_text = "HIT ANY KEY TO CONTINUE.";
inline constexpr int hit_any_key_row = 25;

// Writes the text at row 25 and `column`, without a line end, and waits for a key, which is
// discarded. With Scrollback::on (the ends of the reports and of the factor table, whose
// first rows scroll off) PgUp, PgDn, Home and End first look back through the rows that
// scrolled off, and every other key leaves; with Scrollback::off (the start-up screens,
// where nothing scrolls) every key leaves, extended keys included.
void hit_any_key_to_continue(Console& console, int column, Scrollback scrollback);
