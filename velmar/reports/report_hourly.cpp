#include "velmar/reports/report_hourly.h"

#include <string>

#include "common/locations.h"
#include "common/number_format.h"
#include "prediction/interval_prediction.h"
#include "velmar/reports/report_dates.h"
#include "velmar/reports/report_flow.h"
#include "velmar/reports/report_heading.h"
#include "velmar/reports/report_output.h"

namespace {

constexpr int lines_per_day = 4;
constexpr int values_per_line = 6;
constexpr int label_column = 18;  // hour labels, nine columns each
constexpr int value_column = 16;  // values, nine columns each
constexpr std::string_view label_template = "## HRS   ";
constexpr std::string_view value_template = "####.#   ";
constexpr std::string_view date_heading = "YEAR MO DA";

// The heading down to "YEAR MO DA", written once for the screen and once for the printer.
void write_heading(const ReportOutput& out, Velmar& velmar) {
  const bool current = is_current_station(velmar);
  write_report_heading_top(out, velmar, {.units_line = units_line(velmar, "HOURLY ")});
  if (current) {
    output_line(out, signed_azimuth_line(velmar.station, false));
    output_newline(out);
  }
  output_newline(out);
  output_print(out, date_heading);
}

// The four lines of hour labels, to the screen and the printer together, label by label.
void write_hour_labels(const ReportOutput& out) {
  for (int line = 0; line < lines_per_day; ++line) {
    output_move_to_column(out, label_column);
    for (int j = 0; j < values_per_line; ++j)
      output_print(out, format_using(line * values_per_line + j, label_template));
  }
}

}  // namespace

void report_hourly(Velmar& velmar) {
  Console& console = velmar.console;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(velmar.printer, location::report_hourly);
  console_newline(console);
  const bool printing = ask_print_report(
      velmar, current ? "PRINT HOURLY CURRENTS (Y/N) ?  " : "PRINT HOURLY HEIGHTS (Y/N) ?  ");
  const ReportOutput out = report_output(velmar, printing);

  write_screen_then_printer(velmar, printing, write_heading);
  write_hour_labels(out);
  show_hint(velmar, quit_hint);
  console_locate(console, current ? 15 : 13, 1);

  double hours_from_start = 0;
  velmar.cursor = reset_cursor(settings.start_date);
  // With the line end that begins the first date line, one blank line under the labels.
  output_newline(out);

  while (settings.interval_hours > hours_from_start) {
    print_cursor_date(out, velmar.cursor);
    for (int line = 0; line < lines_per_day; ++line) {
      // On the first line this follows the date; on the others the cursor is past column
      // 16, so the move begins a new line.
      output_move_to_column(out, value_column);
      for (int j = 0; j < values_per_line; ++j) {
        const PredictionSample sample = prediction_at(velmar.terms, hours_from_start);
        output_print(out, format_using(sample.tide_value, value_template));
        hours_from_start += 1;
        if (quit_key_pressed(velmar)) {
          eject_report_page(velmar);
          return;
        }
      }
    }
    output_newline(out);
    advance_day(velmar.cursor);
  }

  eject_report_page(velmar);
  wait_at_report_end(velmar);
}
