// The pieces the four velmar reports share: the printer question, the row-25 hints, the
// quit key, and the heading texts that recur from report to report.
#include "velmar/reports/report_page.h"

#include "common/number_format.h"
#include "velmar/calendar.h"

bool is_current_station(const Velmar& velmar) { return velmar.station.station_kind > 0; }

void ask_print_report(Velmar& velmar, std::string_view prompt) {
  // Stored as exactly 1 or 0 because eject_report_page compares it with 1; ask before anything
  // depends on the answer.
  velmar.report.print_report = ask_yes_no(velmar.console, prompt) ? 1 : 0;
}

void show_hint(Velmar& velmar, std::string_view hint) {
  // The cursor stays behind the hint, so a caller that goes on writing must place it again, as
  // show_report_heading_top does.
  console_locate(velmar.console, hint_row, hint_column);
  console_print(velmar.console, hint);
}

bool quit_key_pressed(Velmar& velmar) {
  const std::optional<Key> key = console_poll_key(velmar.console);
  // An empty optional means no key was waiting and counts as no quit; testing it first also guards
  // the dereference. The flag is rewritten on each call, so an earlier 1 does not last.
  const bool quit = key && (is_char_key(*key, 'Q') || is_char_key(*key, 'q'));
  velmar.report.quit_report = quit ? 1 : 0;
  return quit;
}

void eject_report_page(Velmar& velmar) {
  if (velmar.report.print_report == 1) printer_form_feed(velmar.printer);
  // The flush is done even when the report is not being printed.
  printer_flush(velmar.printer);
}

void show_report_heading_top(Velmar& velmar, std::string_view units_line) {
  Console& console = velmar.console;
  show_title_line(velmar);
  console_print_line(console, velmar.station.station_title);
  show_hint(velmar, quit_hint);
  // The station title ended on row 4, so this both leaves that row blank and brings the cursor
  // back from the hint.
  console_locate(console, 5, 1);
  console_print_line(console, units_line);
  console_newline(console);
  console_print_line(console, local_time_line);
  console_newline(console);
}

void print_printer_heading(Velmar& velmar, std::string_view units_line) {
  Printer& printer = velmar.printer;
  printer_print(printer, "TIDE PREDICTION PROGRAM");
  printer_next_zone(printer);
  printer_print(printer, velmar.tables.today_text);
  printer_newline(printer);
  // The title line is already ended, so the first line end in each pass makes a blank line and the
  // second closes the text.
  for (std::string_view line :
       {std::string_view(velmar.station.station_title), units_line, local_time_line}) {
    printer_newline(printer);
    printer_print(printer, line);
    printer_newline(printer);
  }
  printer_newline(printer);
}

std::string azimuth_line(const StationData& station, std::string_view flood_label,
                         std::string_view ebb_label, bool degree_after_flood) {
  std::string line(flood_label);
  line += format_free(station.flood_azimuth);
  if (degree_after_flood) line += degree_sign;
  line += ebb_label;
  line += format_free(station.ebb_azimuth);
  line += degree_sign;
  return line;
}

// Month 3 and day 7 give "03/07", five characters.
std::string month_day_text(int month, int day) {
  return two_digit_text(month) + "/" + two_digit_text(day);
}
