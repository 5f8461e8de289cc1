#include "velmar/reports/report_plot.h"

#include <cmath>
#include <string>

#include "common/locations.h"
#include "harmonic/time_scale.h"
#include "prediction/interval_prediction.h"
#include "velmar/reports/plot_axis.h"
#include "velmar/reports/report_dates.h"
#include "velmar/reports/report_flow.h"
#include "velmar/reports/report_heading.h"
#include "velmar/reports/report_output.h"

namespace {

constexpr double grid_hours = 6;
// Epson ESC/P: ESC t 1 selects the character table with the block and box-drawing
// characters; ESC O cancels skip-over-perforation, so the plot runs across page ends.
constexpr std::string_view select_graphics_table = "\x1bt\x01";
constexpr std::string_view cancel_perforation_skip = "\x1bO";

// A time step of 0 or less would never advance the plot, and neither would one so small
// that adding it to an hour of the longest interval (32767 hours) leaves that hour
// unchanged (1E-300, say): the plot would run forever. Such an answer is refused and the
// question asked again on the next line.
double ask_plot_step(Console& console) {
  constexpr double longest_interval_hours = 32767;
  for (;;) {
    const double plot_step = ask_number(console, "TIME INTERVAL IN HOURS (HH.HH) = ");
    if (plot_step > 0 && longest_interval_hours + plot_step > longest_interval_hours)
      return plot_step;
  }
}

// The heading above the axis labels, written once for the screen and once for the printer.
void write_heading(const ReportOutput& out, Velmar& velmar) {
  const bool current = is_current_station(velmar);
  write_report_heading_top(out, velmar,
                           {.units_line = units_line(velmar, ""), .quit_hint_under_title = true});
  if (current) {
    output_line(out, signed_azimuth_line(velmar.station, true));
    output_newline(out);
  }
}

}  // namespace

void report_plot(Velmar& velmar) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(printer, location::report_plot);
  console_newline(console);
  const bool printing = ask_print_report(
      velmar, current ? "PRINT PLOT OF CURRENTS (Y/N) ?  " : "PRINT PLOT OF HEIGHTS (Y/N) ?  ");
  if (printing) {
    printer_raw(printer, select_graphics_table);
    printer_newline(printer);
    printer_raw(printer, cancel_perforation_skip);
    printer_newline(printer);
  }

  console_newline(console);
  const double plot_step = ask_plot_step(console);

  write_screen_then_printer(velmar, printing, write_heading);
  const ReportOutput out = report_output(velmar, printing);

  const PlotAxis axis = plot_axis(velmar.station.z0, velmar.terms.amplitude_bound);
  const std::string plain_row = plain_plot_row(axis);
  const std::string grid_row = grid_plot_row(axis);
  output_line(out, axis_label_line(axis, settings.start_date.parsed_year));
  output_line(out, top_frame_line(axis, month_day_text(settings.start_date.parsed_month,
                                                       settings.start_date.parsed_day)));

  double hours_from_start = 1.5 * plot_step;
  velmar.cursor = reset_cursor(settings.start_date);
  double midnights_marked = 0;  // midnights after 00:00 of the starting date already shown
  while (settings.interval_hours > hours_from_start) {
    const double row_centre = hours_from_start + plot_step / 2;
    // A grid line when a multiple of 6 hours lies less than a step from the centre.
    const double d6 =
        std::fabs(row_centre - grid_hours * std::floor((row_centre + grid_hours / 2) / grid_hours));
    std::string row_line = d6 < plot_step ? grid_row : plain_row;

    // The line stands for the span from one step before its centre to one step after it
    // (the lines tile the time axis), and every midnight that has passed by the end of
    // that span is counted here. So each midnight moves the date on exactly once, also one
    // that lies exactly between two line centres or shares a line with another (a step
    // above 12 hours), and the line shows the date of its last midnight.
    bool new_date = false;
    while (hours_per_day * (midnights_marked + 1) < row_centre + plot_step) {
      advance_day(velmar.cursor);
      midnights_marked += 1;
      new_date = true;
    }
    if (new_date) {
      const std::string mark = month_day_text(velmar.cursor.cursor_month, velmar.cursor.cursor_day);
      for (std::size_t i = 0; i < mark.size() && i < 5; ++i) row_line[i] = mark[i];
    }

    // The marks go in last, over frame, grid and date; one that would fall before column 1
    // has no place in the line and is not drawn.
    const double first_column =
        value_column(axis, prediction_at(velmar.terms, hours_from_start).tide_value);
    put_at_column(row_line, first_column, plot_char::upper_half);
    hours_from_start += plot_step;
    const double second_column =
        value_column(axis, prediction_at(velmar.terms, hours_from_start).tide_value);
    put_at_column(row_line, second_column,
                  second_column == first_column ? plot_char::full_block : plot_char::lower_half);

    output_line(out, row_line);
    hours_from_start += plot_step;

    if (quit_key_pressed(velmar)) {
      eject_report_page(velmar);
      return;
    }
  }

  output_line(out, bottom_frame_line(axis));
  wait_at_report_end(velmar);
  // The plot's page is ejected after the closing key, where the other reports eject it
  // before the message.
  eject_report_page(velmar);
}
