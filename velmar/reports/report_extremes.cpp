#include "velmar/reports/report_extremes.h"

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "harmonic/time_scale.h"
#include "prediction/extreme_search.h"
#include "prediction/interval_prediction.h"
#include "velmar/calendar.h"
#include "velmar/reports/report_dates.h"
#include "velmar/reports/report_flow.h"
#include "velmar/reports/report_heading.h"
#include "velmar/reports/report_output.h"

namespace {

// Added to the time of day before it is cut to whole minutes, so that it rounds to the
// nearest minute (0.00833 hours, a shade under half a minute).
constexpr double rounding_hours = 0.00833;

constexpr std::string_view tide_column_heading =
    "YEAR MO DA     TIME    HT      TIME    HT      TIME    HT      TIME    HT";
constexpr std::string_view current_column_heading =
    "YEAR MO DA     TIME    CUR     TIME    CUR     TIME    CUR     TIME    CUR";

// The heading down to the column heading, written once for the screen and once for the
// printer. The printed units line has blanks before the parentheses, and the printed
// azimuth line a degree sign after the flood azimuth, unlike the screen's.
void write_heading(const ReportOutput& out, Velmar& velmar) {
  const bool current = is_current_station(velmar);
  const StationData& station = velmar.station;
  write_report_heading_top(
      out, velmar,
      {.units_line = current ? "FLOOD(+) AND EBB(-) IN " + station.current_units + "."
                             : "HIGHS AND LOWS IN " + station.height_units + ".",
       .printed_units_line =
           current ? "FLOOD (+) AND EBB (-) IN " + station.current_units + "." : "",
       .printed_title = PrintedTitle::as_on_screen});
  if (current) {
    output_line(out, azimuth_line(station, "AZIMUTH AT FLOOD =", " AT EBB =", false),
                azimuth_line(station, "AZIMUTH AT FLOOD =", " AT EBB =", true));
    output_newline(out);
  }
  output_line(out, current ? current_column_heading : tide_column_heading);
}

}  // namespace

void report_extremes(Velmar& velmar) {
  Console& console = velmar.console;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(velmar.printer, location::report_extremes);
  const bool printing = ask_print_report(
      velmar, current ? "PRINT   FLOODS AND EBBS (Y/N) ?  " : "PRINT   HIGHS AND LOWS (Y/N) ?  ");
  const ReportOutput out = report_output(velmar, printing);

  write_screen_then_printer(velmar, printing, write_heading);
  show_hint(velmar, quit_hint);
  console_locate(console, current ? 12 : 10, 1);

  const auto evaluate = [&velmar](double hours_from_start) {
    return prediction_at(velmar.terms, hours_from_start);
  };

  velmar.cursor = reset_cursor(settings.start_date);
  int16_t day_start_hours = 0;
  print_cursor_date(out, velmar.cursor);
  ExtremeSearch search = start_extreme_search(evaluate);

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
    if (new_date) print_cursor_date(out, velmar.cursor);

    const double hours = std::floor(hour_of_day);
    const double minutes = std::floor(minutes_per_hour * (hour_of_day - hours));
    const std::string entry = "     " + two_digit_text(static_cast<int>(hours)) + ":" +
                              two_digit_text(static_cast<int>(minutes)) +
                              format_using(search.sample.tide_value, "####.#");
    // One item of sixteen characters: an entry that does not fit in the rest of the line
    // begins the next line at column 1.
    output_print(out, entry);

    if (quit_key_pressed(velmar)) {
      eject_report_page(velmar);
      return;
    }
  }

  eject_report_page(velmar);
  wait_at_report_end(velmar);
}
