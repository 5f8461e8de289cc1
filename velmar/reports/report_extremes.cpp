// The report of highs and lows (tide station) or floods and ebbs (current station): the
// time and value of every extreme of the predicted curve, date by date over the interval.
#include "velmar/reports/report_extremes.h"

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/calendar.h"
#include "velmar/reports/extreme_search.h"
#include "velmar/reports/report_page.h"

namespace {

constexpr double hours_per_day = 24;
constexpr double minutes_per_hour = 60;
// Added to the time of day before it is cut to whole minutes, so that it rounds to the
// nearest minute (0.00833 hours, a shade under half a minute).
constexpr double rounding_hours = 0.00833;

constexpr std::string_view tide_column_heading =
    "YEAR MO DA     TIME    HT      TIME    HT      TIME    HT      TIME    HT";
constexpr std::string_view current_column_heading =
    "YEAR MO DA     TIME    CUR     TIME    CUR     TIME    CUR     TIME    CUR";

void show_heading(Velmar& velmar, bool current) {
  Console& console = velmar.console;
  const StationData& station = velmar.station;
  show_title_line(velmar);
  console_print_line(console, station.station_title);
  console_newline(console);
  console_print_line(console, current ? "FLOOD(+) AND EBB(-) IN " + station.current_units + "."
                                      : "HIGHS AND LOWS IN " + station.height_units + ".");
  console_newline(console);
  console_print_line(console, local_time_line);
  console_newline(console);
  if (current) {
    // The screen shows no degree sign after the flood azimuth; the printer does.
    console_print_line(console, azimuth_line(station, "AZIMUTH AT FLOOD =", " AT EBB =", false));
    console_newline(console);
  }
  console_print_line(console, current ? current_column_heading : tide_column_heading);
}

void print_heading(Velmar& velmar, bool current) {
  Printer& printer = velmar.printer;
  const StationData& station = velmar.station;
  printer_move_to_column(printer, 20);
  printer_print(printer, "TIDE PREDICTION PROGRAM");
  printer_next_zone(printer);  // column 57, as on the screen
  printer_print(printer, velmar.tables.today_text);
  printer_newline(printer);
  printer_newline(printer);
  printer_print(printer, station.station_title);
  printer_newline(printer);
  printer_newline(printer);
  // The printed units line has blanks before the parentheses, unlike the screen.
  printer_print(printer, current ? "FLOOD (+) AND EBB (-) IN " + station.current_units + "."
                                 : "HIGHS AND LOWS IN " + station.height_units + ".");
  printer_newline(printer);
  printer_newline(printer);
  printer_print(printer, local_time_line);
  printer_newline(printer);
  printer_newline(printer);
  if (current) {
    printer_print(printer, azimuth_line(station, "AZIMUTH AT FLOOD =", " AT EBB =", true));
    printer_newline(printer);
    printer_newline(printer);
  }
  printer_print(printer, current ? current_column_heading : tide_column_heading);
  printer_newline(printer);
}

}  // namespace

void report_extremes(Velmar& velmar) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(printer, location::report_extremes);
  ask_print_report(
      velmar, current ? "PRINT   FLOODS AND EBBS (Y/N) ?  " : "PRINT   HIGHS AND LOWS (Y/N) ?  ");
  const bool printing = velmar.report.print_report == 1;

  show_heading(velmar, current);
  if (printing) print_heading(velmar, current);
  show_hint(velmar, quit_hint);
  console_locate(console, current ? 12 : 10, 1);

  const auto evaluate = [&velmar](double hours_from_start) {
    return evaluate_tide(velmar.terms, hours_from_start);
  };

  ExtremeSearch search;
  velmar.cursor = reset_cursor(settings.start_year, settings.start_month, settings.start_day,
                               settings.start_leap);
  int16_t day_start_hours = 0;
  print_cursor_date(velmar.cursor, console, printer, printing);
  search.sample = evaluate(search.hours_from_start);
  search.previous_rate = search.sample.tide_rate;

  const double give_up_at_hours = settings.interval_hours + give_up_hours_past_end;
  while (settings.interval_hours > search.hours_from_start) {
    if (!find_next_extreme(search, velmar.tables.extreme_search_step, give_up_at_hours, evaluate)) {
      break;  // no extreme within a year past the end: the list is complete
    }

    double hour_of_day = search.hours_from_start - day_start_hours + rounding_hours;
    // The cursor moves on as many days as the extreme lies ahead, so that a long gap
    // between extremes still prints each on its own date's line with an hour below 24;
    // only the extreme's date gets a line. An hour of exactly 24 also moves on, since it
    // is 00:00 of the next date.
    bool new_date = false;
    while (hour_of_day >= hours_per_day) {
      advance_day(velmar.cursor);
      day_start_hours = checked_int16(day_start_hours + hours_per_day, location::report_extremes);
      hour_of_day -= hours_per_day;
      new_date = true;
    }
    if (new_date) print_cursor_date(velmar.cursor, console, printer, printing);

    const double hours = std::floor(hour_of_day);
    const double minutes = std::floor(minutes_per_hour * (hour_of_day - hours));
    const std::string entry = "     " + two_digit_text(static_cast<int>(hours)) + ":" +
                              two_digit_text(static_cast<int>(minutes)) +
                              format_using(search.sample.tide_value, "####.#");
    // One item of sixteen characters: an entry that does not fit in the rest of the line
    // begins the next line at column 1.
    console_print(console, entry);
    if (printing) printer_print(printer, entry);

    if (quit_key_pressed(velmar)) {
      eject_report_page(velmar);
      return;
    }
  }

  eject_report_page(velmar);
  show_hint(velmar, continue_hint);
  console_wait_any_key(console);
}
