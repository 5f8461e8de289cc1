// The report of heights (tide station) or currents (current station) at typed dates and
// times, each with its rate and acceleration, until the user types Q.
#include "velmar/reports/report_given_times.h"

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/calendar.h"
#include "velmar/reports/report_page.h"

namespace {

// A typed date may lie this many days from the middle of the interval, either way.
constexpr double date_limit_days = 200;
constexpr double hours_per_day = 24;
constexpr double minutes_per_hour = 60;

constexpr int value_column = 36;
constexpr int rate_column = 44;
constexpr int acceleration_column = 54;
constexpr std::string_view date_time_prompt = "DATE/TIME = ";
constexpr std::string_view refused_date = "DATE NOT WITHIN 200 DAYS OF MID-INTERVAL";

// "YYYY/MM/DD/HH:MM.MM" from column 13 (under the typed text), "HT/CUR" from 36, "RATE"
// from 46, "ACCEL." from 56.
std::string column_heading() {
  std::string line(12, ' ');
  line += "YYYY/MM/DD/HH:MM.MM";
  line.resize(35, ' ');
  line += "HT/CUR";
  line.resize(45, ' ');
  line += "RATE";
  line.resize(55, ' ');
  line += "ACCEL.";
  return line;
}

std::string units_line(const Velmar& velmar, bool current) {
  const StationData& station = velmar.station;
  return current ? "CURRENTS IN " + station.current_units + "."
                 : "HEIGHTS IN " + station.height_units + ".";
}

std::string given_azimuth_line(const Velmar& velmar) {
  return azimuth_line(velmar.station, "AZIMUTH AT FLOOD (+) =", " AT EBB (-) =", true);
}

void show_heading(Velmar& velmar, bool current) {
  Console& console = velmar.console;
  show_report_heading_top(velmar, units_line(velmar, current));
  if (current) console_print_line(console, given_azimuth_line(velmar));
  console_newline(console);
  console_print_line(console, column_heading());
  console_newline(console);
}

void print_heading(Velmar& velmar, bool current) {
  Printer& printer = velmar.printer;
  print_printer_heading(velmar, units_line(velmar, current));
  if (current) {
    printer_print(printer, given_azimuth_line(velmar));
    printer_newline(printer);
  }
  printer_newline(printer);
  printer_print(printer, column_heading());
  printer_newline(printer);
  printer_newline(printer);
}

// The characters of a text from a 1-based position on, empty when the text is shorter.
std::string_view characters_from(std::string_view text, std::size_t first, std::size_t count) {
  if (text.size() < first) return {};
  return text.substr(first - 1, count);
}

}  // namespace

double given_hours_of(std::string_view given_text) {
  const double hour = date_field_value(characters_from(given_text, 12, 2));
  const double minutes = date_field_value(characters_from(given_text, 15, std::string_view::npos));
  return hour + minutes / minutes_per_hour;
}

void report_given_times(Velmar& velmar) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(printer, location::report_given_times);
  console_newline(console);
  ask_print_report(velmar, current ? "PRINT CURRENTS (Y/N) ?  " : "PRINT HEIGHTS (Y/N) ?  ");
  const bool printing = velmar.report.print_report == 1;

  show_heading(velmar, current);
  if (printing) print_heading(velmar, current);

  for (;;) {
    const std::string given_text =
        ask_text(console, date_time_prompt, {false, AnswerEnd::stay_on_line});
    if (!given_text.empty() && (given_text[0] == 'Q' || given_text[0] == 'q')) {
      eject_report_page(velmar);
      return;
    }

    const ParsedDate date = parse_date(given_text, location::given_time_date);
    if (std::fabs(date.parsed_day_number - settings.middle_day_number) > date_limit_days) {
      console_newline(console);
      console_print_line(console, refused_date);
      continue;
    }

    const double hours_from_start =
        (date.parsed_day_number - settings.start_day_number) * hours_per_day +
        given_hours_of(given_text);
    // Minutes typed beyond the range of a double (1E999) leave no time to evaluate at:
    // an overflow, as for any other number too large for the program.
    if (!std::isfinite(hours_from_start))
      fail(failure_code::overflow, location::given_time_date, "time of day beyond range");
    const PredictionSample sample = evaluate_tide(velmar.terms, hours_from_start);

    console_move_to_column(console, value_column);
    console_print(console, format_using(sample.tide_value, "###.##"));
    console_move_to_column(console, rate_column);
    console_print(console, format_using(sample.tide_rate, "###.###"));
    console_move_to_column(console, acceleration_column);
    console_print(console, format_using(sample.tide_acceleration, "###.###"));
    console_newline(console);

    if (printing) {
      // The printed value has one decimal where the screen shows two.
      printer_print(printer, date_time_prompt);
      printer_print(printer, given_text);
      printer_move_to_column(printer, value_column);
      printer_print(printer, format_using(sample.tide_value, "###.#"));
      printer_move_to_column(printer, rate_column);
      printer_print(printer, format_using(sample.tide_rate, "###.###"));
      printer_move_to_column(printer, acceleration_column);
      printer_print(printer, format_using(sample.tide_acceleration, "###.###"));
      printer_newline(printer);
    }

    if (quit_key_pressed(velmar)) {
      eject_report_page(velmar);
      return;
    }
  }
}
