// The printer: a byte stream in code page 437 with CR LF line ends, form feeds and ESC/P
// sequences, sent unconverted to a file or device (appended to).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Where printed output goes when no --printer is given: a file in the current directory.
inline constexpr std::string_view default_printer_path = "LPT1.PRN";

struct Printer {
  std::string path{default_printer_path};
  std::FILE* stream = nullptr;  // opened at first use
  int column = 1;               // column the next character goes to, for the 80-column item rule
  // The step now using the printer: every open or write failure is reported as a Failure
  // at this location (code 61 when the disk is full, 25 device fault otherwise). Each step
  // that prints sets it with printer_begin before its first output.
  int location = 0;
};

void printer_begin(Printer& printer, int location);
// An item: when it would pass column 80 and the column is not 1, a line end comes first.
void printer_print(Printer& printer, std::string_view item);
void printer_newline(Printer& printer);  // CR LF
void printer_next_zone(Printer& printer);
void printer_move_to_column(Printer& printer, int column);
// Bytes sent as they are, not counted as columns (ESC/P sequences).
void printer_raw(Printer& printer, std::string_view bytes);
// A form feed (12) followed by a line end.
void printer_form_feed(Printer& printer);
// Flushes the stream (end of every report); a failure is reported at printer.location.
void printer_flush(Printer& printer);
void printer_close(Printer& printer);
