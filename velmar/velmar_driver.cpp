#include "velmar/velmar_driver.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/answer_row.h"
#include "common/failure.h"
#include "common/failure_line.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "harmonic/time_scale.h"
#include "prediction/interval_prediction.h"
#include "velmar/calendar.h"
#include "velmar/case_factors.h"
#include "velmar/date_answer.h"
#include "velmar/reports/report_extremes.h"
#include "velmar/reports/report_given_times.h"
#include "velmar/reports/report_hourly.h"
#include "velmar/reports/report_plot.h"
#include "velmar/startup_screens.h"
#include "velmar/station_choice.h"
#include "velmar/velmar_state.h"

namespace {

// The four report offers in the order they are made, with the wording for a tide station
// and for a current station.
struct ReportOffer {
  std::string_view tide_prompt;
  std::string_view current_prompt;
  void (*run)(Velmar&);
};
constexpr std::array<ReportOffer, 4> report_offers = {{
    {"COMPUTE HIGHS AND LOWS (Y/N) ?  ", "COMPUTE FLOODS AND EBBS (Y/N) ?  ", report_extremes},
    {"COMPUTE HOURLY HEIGHTS (Y/N) ?  ", "COMPUTE HOURLY CURRENTS (Y/N) ?  ", report_hourly},
    {"PLOT HEIGHTS (Y/N) ?  ", "PLOT CURRENTS (Y/N) ?  ", report_plot},
    {"COMPUTE HEIGHTS FOR GIVEN DATES AND TIMES (Y/N) ?  ",
     "COMPUTE CURRENTS FOR GIVEN DATES AND TIMES (Y/N) ?  ", report_given_times},
}};

// A yes/no answer: kept in settings.answer cut to its first character; yes for "Y" or "y".
bool ask_case_yes_no(Velmar& velmar, std::string_view prompt, AskStyle style = {}) {
  const std::string answer = ask_text(velmar.console, prompt, style);
  velmar.settings.answer = answer.substr(0, 1);
  return answer_is_yes(velmar.settings.answer);
}

// Asks for a date until an answer gives one that `refusal_of` takes (it gives a message
// for a date it refuses, an empty one otherwise). The typed text goes to `typed`. An answer
// with no digit is asked for again on its row with no message; a refused one is asked for
// again on its row, with the reason on the row below, which is blanked again once a date
// is taken.
template <class Refusal>
ParsedDate ask_date(Console& console, std::string_view prompt, std::string& typed,
                    Refusal refusal_of) {
  int message_row = 0;
  for (;;) {
    const RowAnswer answer = ask_text_on_row(console, prompt, AnswerEnd::next_row);
    const DateAnswer date = read_date_answer(answer.text, DateForm::date_only);
    std::string_view message = date.message;
    if (date.outcome == DateAnswerOutcome::date) {
      message = refusal_of(date.date);
      if (message.empty()) {
        if (message_row == screen_cursor_row(console.screen))
          blank_screen_row(console, message_row);
        typed = answer.text;
        return date.date;
      }
    }
    clear_answer_rows(console, answer);
    if (date.outcome != DateAnswerOutcome::no_digit) {
      message_row = answer.prompt_row + 1;
      console_locate(console, message_row, 1);
      console_print(console, message);
    }
    console_locate(console, answer.prompt_row, 1);
  }
}

// The hours from 00:00 of the starting date to 24:00 of the ending date: 16 bits hold 1365
// days of them.
double interval_hours_of(const ParsedDate& start, const ParsedDate& end) {
  return (end.parsed_day_number + 1 - start.parsed_day_number) * hours_per_day;
}

bool fits_int16(double value) {
  const double rounded = std::round(value);
  return rounded >= -32768.0 && rounded <= 32767.0;
}

void ask_dates(Velmar& velmar) {
  Console& console = velmar.console;
  CaseSettings& settings = velmar.settings;

  settings.start_date = ask_date(console, "STARTING DATE (YYYY/MM/DD) = ", settings.start_date_text,
                                 [](const ParsedDate&) { return std::string_view{}; });

  console_newline(console);
  // An ending date before the starting date gives an interval of 0 or fewer hours, which
  // the reports take as it is; only an interval the 16-bit hour count cannot hold is
  // refused.
  const ParsedDate end = ask_date(console, "ENDING   DATE (YYYY/MM/DD) = ", settings.end_date_text,
                                  [&](const ParsedDate& date) {
                                    return fits_int16(interval_hours_of(settings.start_date, date))
                                               ? std::string_view{}
                                               : interval_too_long_message;
                                  });
  settings.end_day_number = end.parsed_day_number + 1;
  settings.interval_hours = checked_int16(
      (settings.end_day_number - settings.start_date.parsed_day_number) * hours_per_day,
      location::interval_hours);
  settings.middle_day_number =
      middle_day_number_of(settings.start_date.parsed_day_number, settings.end_day_number);
}

// One prediction case, up to the answer to "DO ANOTHER CASE (Y/N) ? "; true for another.
bool run_case(Velmar& velmar) {
  Console& console = velmar.console;
  CaseSettings& settings = velmar.settings;

  velmar_console_setup(velmar);
  choose_station(velmar);
  // Blanks the row under the file-name answer, which may still hold a message.
  console_print_line(console, std::string(70, ' '));
  ask_dates(velmar);

  console_newline(console);
  settings.show_factors = ask_case_yes_no(velmar, "DISPLAY ASTRONOMICAL FACTORS (Y/N) ? ") ? 1 : 0;

  // print_factors says whether the factor table was printed in this case, so it starts
  // each case at 0; a table printed in an earlier case never earns a form feed now.
  settings.print_factors = 0;
  compute_case_factors(velmar);
  if (settings.show_factors == 1 && settings.print_factors == 1) {
    printer_begin(velmar.printer, location::case_form_feed);
    printer_form_feed(velmar.printer);
    printer_flush(velmar.printer);
  }

  // A station kind below 0 never gets here (the station choice refuses such a file), so
  // every station is either a tide station or a current station.
  const bool current_station = is_current(kind_of(velmar.station));
  for (const ReportOffer& offer : report_offers) {
    show_title_line(velmar);
    console_newline(console);
    console_locate(console, 4, 1);
    if (ask_case_yes_no(velmar, current_station ? offer.current_prompt : offer.tide_prompt)) {
      offer.run(velmar);
    }
  }

  console_locate(console, 25, 25);
  return ask_case_yes_no(velmar, "DO ANOTHER CASE (Y/N) ? ", {false, AnswerEnd::stay_on_line});
}

}  // namespace

ProgramOutcome run_velmar(Console& console, Printer& printer, const CivilDate& today) {
  Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
  velmar.tables.today_text = date_text_of(today);
  try {
    velmar_console_setup(velmar);
    show_startup_screen(console);
    show_notice_screen(console);
    while (run_case(velmar)) {
    }
    console_clear(console);
    return {exit_status::normal, {}};
  } catch (const Failure& failure) {
    // Every failure the station choice does not recover ends the program here: the report
    // line, the screen left as it is, no key awaited.
    print_failure_line(console, failure);
    return {exit_status::failure_report, failure_diagnostic("velmar", failure)};
  }
}

int velmar_main(int argc, char** argv) {
  const ProgramInfo info{"velmar", "tide and tidal-current predictions from harmonic constants"};
  return run_program(argc, argv, info, [](Console& console, Printer& printer) {
    return run_velmar(console, printer, local_date_today());
  });
}
