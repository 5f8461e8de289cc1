/*
 * Sends each piece of report text to the screen, the printer or both. Every writing function hands
 * on_each one action per device, and on_each skips a device whose pointer is null. A ReportOutput
 * only borrows the console and printer inside Velmar, so it must not outlive that object.
 */
#include "velmar/reports/report_output.h"

#include "velmar/velmar_state.h"

namespace {

// The same step on each device of the output, the screen first.
template <typename OnScreen, typename OnPrinter>
void on_each(const ReportOutput& out, OnScreen on_screen, OnPrinter on_printer) {
  if (out.console != nullptr) on_screen(*out.console);
  if (out.printer != nullptr) on_printer(*out.printer);
}

}  // namespace

ReportOutput screen_output(Velmar& velmar) { return ReportOutput{&velmar.console, nullptr}; }

ReportOutput printer_output(Velmar& velmar) { return ReportOutput{nullptr, &velmar.printer}; }

ReportOutput report_output(Velmar& velmar, bool printing) {
  return ReportOutput{&velmar.console, printing ? &velmar.printer : nullptr};
}

// Passing the item twice selects the three-argument overload, so this is no recursion.
void output_print(const ReportOutput& out, std::string_view item) { output_print(out, item, item); }

void output_print(const ReportOutput& out, std::string_view screen_item,
                  std::string_view printed_item) {
  on_each(
      out, [&](Console& console) { console_print(console, screen_item); },
      [&](Printer& printer) { printer_print(printer, printed_item); });
}

void output_line(const ReportOutput& out, std::string_view item) { output_line(out, item, item); }

void output_line(const ReportOutput& out, std::string_view screen_item,
                 std::string_view printed_item) {
  // The screen gets its text and line end before the printer gets anything, because each action
  // runs to its end in turn.
  on_each(
      out,
      [&](Console& console) {
        console_print(console, screen_item);
        console_newline(console);
      },
      [&](Printer& printer) {
        printer_print(printer, printed_item);
        printer_newline(printer);
      });
}

// The line stays open after the item, so later calls can add to it.
void output_line_start(const ReportOutput& out, std::string_view item) {
  on_each(
      out,
      [&](Console& console) {
        console_newline(console);
        console_print(console, item);
      },
      [&](Printer& printer) {
        printer_newline(printer);
        printer_print(printer, item);
      });
}

void output_newline(const ReportOutput& out) { on_each(out, console_newline, printer_newline); }

void output_next_zone(const ReportOutput& out) {
  on_each(out, console_next_zone, printer_next_zone);
}

// Each device moves from its own position, so one may need a line end first while the other does
// not.
void output_move_to_column(const ReportOutput& out, int column) {
  on_each(
      out, [&](Console& console) { console_move_to_column(console, column); },
      [&](Printer& printer) { printer_move_to_column(printer, column); });
}

// Move and print stay together in one action per device, so the item follows its own device's move
// directly.
void output_at(const ReportOutput& out, int column, std::string_view item) {
  on_each(
      out,
      [&](Console& console) {
        console_move_to_column(console, column);
        console_print(console, item);
      },
      [&](Printer& printer) {
        printer_move_to_column(printer, column);
        printer_print(printer, item);
      });
}
