// The pieces the four velmar reports share: the printer question, the row-25 hints, the
// quit key, and the heading texts that recur from report to report.
#pragma once

#include <string>
#include <string_view>

#include "velmar/velmar_state.h"

inline constexpr std::string_view local_time_line =
    "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.";
inline constexpr std::string_view quit_hint = "TYPE 'Q' TO QUIT.";
inline constexpr std::string_view continue_hint = "HIT ANY KEY TO CONTINUE.";
inline constexpr int hint_row = 25;
inline constexpr int hint_column = 27;
inline constexpr std::string_view degree_sign = "\xF8";  // code page 437

// Reports choose their texts only by this: a tide station (kind 0) or a current station
// (kind 1, or 2 for a hydraulic current, whose root is taken inside the evaluation).
bool is_current_station(const Velmar& velmar);

// Asks the report's printer question at the cursor; print_report becomes 1 when the answer
// begins with "Y" or "y", else 0.
void ask_print_report(Velmar& velmar, std::string_view prompt);

// Writes a hint at row 25, column 27, without a line end (row 25 never scrolls).
void show_hint(Velmar& velmar, std::string_view hint);

// Takes one pending key without waiting; quit_report becomes 1 for "Q" or "q", else 0 (any
// other key is dropped). True when the user asked to quit.
bool quit_key_pressed(Velmar& velmar);

// A form feed and a line end to the printer when the report is being printed, then the
// printer stream is flushed: the end of every printed page of a report.
void eject_report_page(Velmar& velmar);

// The top of the screen heading of the plot and given-times reports: the title line, the
// station title on row 3, "TYPE 'Q' TO QUIT." at row 25, then from row 5 the units line, a
// blank row, the local-time line and a blank row.
void show_report_heading_top(Velmar& velmar, std::string_view units_line);

// The top of the printed heading of the hourly, plot and given-times reports: "TIDE
// PREDICTION PROGRAM" from column 1 and today_text in the next print zone (column 29); a
// blank line; the station title; a blank line; the units line; a blank line; the local-time
// line; a blank line. Each report adds its own lines below.
void print_printer_heading(Velmar& velmar, std::string_view units_line);

// An azimuth line: `flood_label` + flood azimuth in free format (+ a degree sign when
// `degree_after_flood`) + `ebb_label` + ebb azimuth in free format + a degree sign.
std::string azimuth_line(const StationData& station, std::string_view flood_label,
                         std::string_view ebb_label, bool degree_after_flood);

// A date's "MM/DD" mark: month and day as two digits each.
std::string month_day_text(int month, int day);
