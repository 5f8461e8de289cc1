// The report of hourly heights (tide station) or currents (current station): the value at
// every whole hour of every day of the interval, four lines of six values per day.
#include "velmar/reports/report_hourly.h"

#include <string>

#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/reports/report_page.h"

namespace {

constexpr int lines_per_day = 4;
constexpr int values_per_line = 6;
constexpr int label_column = 18;  // hour labels, nine columns each
constexpr int value_column = 16;  // values, nine columns each
constexpr std::string_view label_template = "## HRS   ";
constexpr std::string_view value_template = "####.#   ";
constexpr std::string_view date_heading = "YEAR MO DA";

std::string units_line(const Velmar& velmar, bool current) {
  const StationData& station = velmar.station;
  return current ? "HOURLY CURRENTS IN " + station.current_units + "."
                 : "HOURLY HEIGHTS IN " + station.height_units + ".";
}

std::string hourly_azimuth_line(const Velmar& velmar) {
  return azimuth_line(velmar.station, "AZIMUTH AT FLOOD (+) =", " AT EBB (-) =", false);
}

void show_heading(Velmar& velmar, bool current) {
  Console& console = velmar.console;
  show_title_line(velmar);
  console_print_line(console, velmar.station.station_title);
  console_newline(console);
  console_print_line(console, units_line(velmar, current));
  console_newline(console);
  console_print_line(console, local_time_line);
  console_newline(console);
  if (current) {
    console_print_line(console, hourly_azimuth_line(velmar));
    console_newline(console);
  }
  console_newline(console);
  console_print(console, date_heading);
}

void print_heading(Velmar& velmar, bool current) {
  Printer& printer = velmar.printer;
  print_printer_heading(velmar, units_line(velmar, current));
  if (current) {
    printer_print(printer, hourly_azimuth_line(velmar));
    printer_newline(printer);
    printer_newline(printer);
  }
  printer_newline(printer);
  printer_print(printer, date_heading);
}

// The four lines of hour labels, to the screen and the printer together, label by label.
void show_hour_labels(Velmar& velmar, bool printing) {
  for (int line = 0; line < lines_per_day; ++line) {
    console_move_to_column(velmar.console, label_column);
    if (printing) printer_move_to_column(velmar.printer, label_column);
    for (int j = 0; j < values_per_line; ++j) {
      const std::string label = format_using(line * values_per_line + j, label_template);
      console_print(velmar.console, label);
      if (printing) printer_print(velmar.printer, label);
    }
  }
}

}  // namespace

void report_hourly(Velmar& velmar) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(printer, location::report_hourly);
  console_newline(console);
  ask_print_report(velmar,
                   current ? "PRINT HOURLY CURRENTS (Y/N) ?  " : "PRINT HOURLY HEIGHTS (Y/N) ?  ");
  const bool printing = velmar.report.print_report == 1;

  show_heading(velmar, current);
  if (printing) print_heading(velmar, current);
  show_hour_labels(velmar, printing);
  show_hint(velmar, quit_hint);
  console_locate(console, current ? 15 : 13, 1);

  double hours_from_start = 0;
  velmar.cursor = reset_cursor(settings.start_year, settings.start_month, settings.start_day,
                               settings.start_leap);
  // With the line end that begins the first date line, one blank line under the labels.
  console_newline(console);
  if (printing) printer_newline(printer);

  while (settings.interval_hours > hours_from_start) {
    print_cursor_date(velmar.cursor, console, printer, printing);
    for (int line = 0; line < lines_per_day; ++line) {
      // On the first line this follows the date; on the others the cursor is past column
      // 16, so the move begins a new line.
      console_move_to_column(console, value_column);
      if (printing) printer_move_to_column(printer, value_column);
      for (int j = 0; j < values_per_line; ++j) {
        const PredictionSample sample = evaluate_tide(velmar.terms, hours_from_start);
        const std::string value = format_using(sample.tide_value, value_template);
        console_print(console, value);
        if (printing) printer_print(printer, value);
        hours_from_start += 1;
        if (quit_key_pressed(velmar)) {
          eject_report_page(velmar);
          return;
        }
      }
    }
    console_newline(console);
    if (printing) printer_newline(printer);
    advance_day(velmar.cursor);
  }

  eject_report_page(velmar);
  show_hint(velmar, continue_hint);
  console_wait_any_key(console);
}
