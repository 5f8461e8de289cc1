// Where a report writes: the screen, the printer, or both together, each line written once.
//
// A report builds an output for the screen and, while it is being printed, for the printer,
// and writes every line through it; the screen always gets each piece before the printer.
// Where the screen and the printed page differ by design, the piece is given in both forms.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/printer.h"

struct Velmar;

struct ReportOutput {
  Console* console = nullptr;  // the screen, or nullptr when this output does not show
  Printer* printer = nullptr;  // the printer, or nullptr when this output does not print
};

// The screen alone; the printer alone; the screen and, when `printing`, the printer.
ReportOutput screen_output(Velmar& velmar);
ReportOutput printer_output(Velmar& velmar);
ReportOutput report_output(Velmar& velmar, bool printing);

// Writes a part of a report (a heading, say) to the screen, then, when `printing`, the same
// part to the printer: `write(out, velmar)` is called with the screen's output, then with
// the printer's.
template <typename Write>
void write_screen_then_printer(Velmar& velmar, bool printing, Write write) {
  write(screen_output(velmar), velmar);
  if (printing) write(printer_output(velmar), velmar);
}

// An item, following the item rule of each device. The second form writes `screen_item` on
// the screen and `printed_item` on the printer (an empty one writes nothing there).
void output_print(const ReportOutput& out, std::string_view item);
void output_print(const ReportOutput& out, std::string_view screen_item,
                  std::string_view printed_item);
// An item, then a line end.
void output_line(const ReportOutput& out, std::string_view item);
void output_line(const ReportOutput& out, std::string_view screen_item,
                 std::string_view printed_item);
// A line end, then an item (a date line of the reports begins so).
void output_line_start(const ReportOutput& out, std::string_view item);
void output_newline(const ReportOutput& out);
// The comma between items: the next print zone, or a line end past the last one.
void output_next_zone(const ReportOutput& out);
// Forward to `column` (a line end first when already past it).
void output_move_to_column(const ReportOutput& out, int column);
// An item at `column`: the move, then the item.
void output_at(const ReportOutput& out, int column, std::string_view item);
