#include "velmar/reports/report_given_times.h"

#include <cmath>
#include <string>

#include "common/answer_row.h"
#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "harmonic/time_scale.h"
#include "prediction/interval_prediction.h"
#include "velmar/date_answer.h"
#include "velmar/reports/report_flow.h"
#include "velmar/reports/report_heading.h"
#include "velmar/reports/report_output.h"

namespace {

// A typed date may lie this many days from the middle of the interval, either way.
constexpr double date_limit_days = 200;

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

// The heading above the first question, written once for the screen and once for the
// printer.
void write_heading(const ReportOutput& out, Velmar& velmar) {
  const bool current = is_current_station(velmar);
  write_report_heading_top(out, velmar,
                           {.units_line = units_line(velmar, ""), .quit_hint_under_title = true});
  if (current) output_line(out, signed_azimuth_line(velmar.station, true));
  output_newline(out);
  output_line(out, column_heading());
  output_newline(out);
}

// The answer line under a typed date and time, written once for the screen and once for
// the printer. The screen has the question and the answer on the line already; the printed
// line begins with them. The printed value has one decimal where the screen shows two.
void write_answer_line(const ReportOutput& out, std::string_view given_text,
                       const PredictionSample& sample) {
  output_print(out, "", date_time_prompt);
  output_print(out, "", given_text);
  output_move_to_column(out, value_column);
  output_print(out, format_using(sample.tide_value, "###.##"),
               format_using(sample.tide_value, "###.#"));
  output_move_to_column(out, rate_column);
  output_print(out, format_using(sample.tide_rate, "###.###"));
  output_move_to_column(out, acceleration_column);
  output_print(out, format_using(sample.tide_acceleration, "###.###"));
  output_newline(out);
}

}  // namespace

void report_given_times(Velmar& velmar) {
  Console& console = velmar.console;
  const CaseSettings& settings = velmar.settings;
  const bool current = is_current_station(velmar);

  printer_begin(velmar.printer, location::report_given_times);
  console_newline(console);
  const bool printing =
      ask_print_report(velmar, current ? "PRINT CURRENTS (Y/N) ?  " : "PRINT HEIGHTS (Y/N) ?  ");

  write_screen_then_printer(velmar, printing, write_heading);

  for (;;) {
    const RowAnswer answer = ask_text_on_row(console, date_time_prompt, AnswerEnd::stay_on_line);
    const std::string& given_text = answer.text;
    if (answer_starts_with(given_text, 'Q')) {
      eject_report_page(velmar);
      return;
    }

    const DateAnswer date = read_date_answer(given_text, DateForm::date_and_time);
    if (date.outcome == DateAnswerOutcome::no_digit) {
      clear_answer_rows(console, answer);
      continue;
    }
    const std::string_view refusal =
        date.outcome == DateAnswerOutcome::refused ? date.message
        : std::fabs(date.date.parsed_day_number - settings.middle_day_number) > date_limit_days
            ? refused_date
            : std::string_view{};
    if (!refusal.empty()) {
      console_newline(console);
      console_print_line(console, refusal);
      continue;
    }

    const double hours_from_start =
        (date.date.parsed_day_number - settings.start_date.parsed_day_number) * hours_per_day +
        date.hours;
    const PredictionSample sample = prediction_at(velmar.terms, hours_from_start);

    write_screen_then_printer(velmar, printing, [&](const ReportOutput& line_out, Velmar&) {
      write_answer_line(line_out, given_text, sample);
    });

    if (quit_key_pressed(velmar)) {
      eject_report_page(velmar);
      return;
    }
  }
}
