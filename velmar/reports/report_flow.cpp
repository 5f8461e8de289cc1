/*
 * Carries a report from its printer question to its closing key, keeping the print and quit
 * choices as 1 or 0 in the shared report state.
 */
#include "velmar/reports/report_flow.h"

#include "velmar/hit_any_key.h"

bool is_current_station(const Velmar& velmar) { return is_current(kind_of(velmar.station)); }

bool ask_print_report(Velmar& velmar, std::string_view prompt) {
  velmar.report.print_report = ask_yes_no(velmar.console, prompt) ? 1 : 0;
  return velmar.report.print_report == 1;
}

void show_hint(Velmar& velmar, std::string_view hint) {
  console_locate(velmar.console, hint_row, hint_column);
  console_print(velmar.console, hint);
}

void wait_at_report_end(Velmar& velmar) {
  hit_any_key_to_continue(velmar.console, hint_column, Scrollback::on);
}

bool quit_key_pressed(Velmar& velmar) {
  const std::optional<Key> key = console_poll_key(velmar.console);
  const bool quit = key && (is_char_key(*key, 'Q') || is_char_key(*key, 'q'));
  // Written on every call, so a later poll without "Q" clears an earlier quit.
  velmar.report.quit_report = quit ? 1 : 0;
  return quit;
}

void eject_report_page(Velmar& velmar) {
  // Relies on ask_print_report having set the flag for this report; the flush below runs either
  // way.
  if (velmar.report.print_report == 1) printer_form_feed(velmar.printer);
  printer_flush(velmar.printer);
}
