// How a velmar report runs around its lines: the printer question, the row-25 hints, the
// quit key and the end of the printed page.
#pragma once

#include <string_view>

#include "velmar/velmar_state.h"

inline constexpr std::string_view quit_hint = "TYPE 'Q' TO QUIT.";
inline constexpr int hint_row = 25;
inline constexpr int hint_column = 27;

// Reports choose their texts only by this: a tide station (kind 0) or a current station
// (kind 1, or 2 for a hydraulic current, whose root is taken inside the evaluation).
bool is_current_station(const Velmar& velmar);

// Asks the report's printer question at the cursor; print_report becomes 1 when the answer
// begins with "Y" or "y", else 0. True when the report is to be printed.
bool ask_print_report(Velmar& velmar, std::string_view prompt);

// Writes a hint at row 25, column 27, without a line end (row 25 never scrolls).
void show_hint(Velmar& velmar, std::string_view hint);

// The end of a report's screen: "HIT ANY KEY TO CONTINUE." at row 25, column 27 (over the
// quit hint), and the wait for a key, the keys that look back at the scrolled rows first.
void wait_at_report_end(Velmar& velmar);

// Takes one pending key without waiting; quit_report becomes 1 for "Q" or "q", else 0 (any
// other key is dropped). True when the user asked to quit.
bool quit_key_pressed(Velmar& velmar);

// A form feed and a line end to the printer when the report is being printed, then the
// printer stream is flushed: the end of every printed page of a report.
void eject_report_page(Velmar& velmar);
