// The astronomical elements and constituent factors of a velmar case, with their screens:
// the element display with its printed screen copy, and the factor report on the screen and
// the printer.
#include "velmar/case_factors.h"

#include <numbers>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "harmonic/tide_evaluation.h"

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;

double degrees(double radians) { return radians / deg_to_rad; }

void show_computing_message(Console& console, std::string_view message) {
  console_clear(console);
  console_locate(console, 10, 20);
  console_print(console, message);
}

// ---- Element display ----

void show_element_row(Console& console, std::string_view label, std::string value) {
  console_print(console, label);
  console_print(console, value);
  console_newline(console);
}

void show_angle_row(Console& console, std::string_view label, double radians) {
  show_element_row(console, label, format_using(degrees(radians), "####.######"));
}

// Rows 1 to 24 of the screen go to the printer as they are shown, 80 characters a line,
// then an empty line and a form feed.
void print_screen_copy(Velmar& velmar) {
  Printer& printer = velmar.printer;
  printer_begin(printer, location::element_print);
  for (int row = 1; row <= scroll_rows; ++row) {
    printer_print(printer, screen_row_bytes(velmar.console.screen, row));
    printer_newline(printer);
  }
  printer_newline(printer);
  printer_form_feed(printer);
  printer_flush(printer);
}

void show_element_display(Velmar& velmar) {
  Console& console = velmar.console;
  const AstroElements& e = velmar.elements;
  show_title_line(velmar);  // leaves the cursor on row 3
  show_element_row(console, "ELEMENTS EVALUATED AT START  OF INTERVAL, JD",
                   format_using(velmar.settings.start_day_number, "##########.##"));
  console_newline(console);
  show_angle_row(console, "MEAN LONGITUDE OF MOON           (s)   ", e.element[element_index::s]);
  show_angle_row(console, "MEAN LONGITUDE OF SUN            (h)   ", e.element[element_index::h]);
  show_angle_row(console, "MEAN LONGITUDE OF LUNAR PERIGEE  (p)   ", e.element[element_index::p]);
  show_angle_row(console, "MEAN LONGITUDE OF SOLAR PERIGEE  (p1)  ", e.element[element_index::p1]);
  console_newline(console);
  show_element_row(console, "ELEMENTS EVALUATED AT MIDDLE OF INTERVAL, JD",
                   format_using(velmar.settings.middle_day_number, "##########.##"));
  console_newline(console);
  show_angle_row(console, "LONGITUDE OF NODE OF LUNAR ORBIT (N)   ", e.element[element_index::N]);
  show_angle_row(console, "OBLIQUITY OF ECLIPTIC            (w)   ", e.element[element_index::w]);
  show_angle_row(console, "INCLINATION OF LUNAR ORBIT       (i)   ", e.element[element_index::i]);
  console_newline(console);
  show_angle_row(console, "OBLIQUITY OF LUNAR ORBIT         (I)   ", e.I);
  show_angle_row(console, "RT. ASC. OF INTERSECTION         (NU)  ", e.nu);
  show_angle_row(console, "LONG. IN ORBIT OF INTERSECTION   (XI)  ", e.xi);
  show_angle_row(console, "CONSTITUENT M1 ARGUMENT TERM     (QU)  ", e.Qu);
  show_angle_row(console, "CONSTITUENT L2 ARGUMENT TERM     (R)   ", e.R);
  show_angle_row(console, "LUNISOLAR   K1 ARGUMENT TERM     (NU') ", e.nu_prime);
  show_angle_row(console, "CONSTITUENT K2 ARGUMENT TERM     (NU'')", e.nu_second);

  // The answer is typed on row 25 and the cursor stays there, so the display does not scroll
  // before it is copied.
  console_locate(console, 25, 10);
  const std::string answer =
      ask_text(console, "PRINT UPDATED ELEMENTS (Y/N) ?  ",
               AskStyle{.add_question_mark = false, .end = AnswerEnd::stay_on_line});
  velmar.settings.answer = answer.substr(0, 1);
  if (answer_is_yes(velmar.settings.answer)) print_screen_copy(velmar);
}

// ---- Factor report ----

// One line of the report, shown and, when printing, printed: texts at their columns
// (column 0: directly after the text before).
struct ReportField {
  int column;
  std::string text;
};

template <typename... Fields>
void emit_line(Velmar& velmar, bool to_printer, const Fields&... fields) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  for (const ReportField& field : {fields...}) {
    if (field.column > 0) console_move_to_column(console, field.column);
    console_print(console, field.text);
    if (to_printer) {
      if (field.column > 0) printer_move_to_column(printer, field.column);
      printer_print(printer, field.text);
    }
  }
  console_newline(console);
  if (to_printer) printer_newline(printer);
}

void show_factor_report(Velmar& velmar) {
  Console& console = velmar.console;
  Printer& printer = velmar.printer;
  CaseSettings& settings = velmar.settings;
  const StationData& station = velmar.station;

  // Over the "COMPUTING" message. Only the whole answer "Y" or "y" prints the table.
  console_locate(console, 10, 20);
  const std::string answer = ask_text(console, "PRINT CONSTITUENT FACTORS (Y/N) ? ");
  settings.print_factors = (answer == "Y" || answer == "y") ? 1 : 0;
  const bool to_printer = settings.print_factors == 1;

  show_title_line(velmar);
  if (to_printer) {
    printer_begin(printer, location::factor_print);
    printer_move_to_column(printer, 20);
    printer_print(printer, "TIDE PREDICTION PROGRAM");
    printer_next_zone(printer);
    printer_print(printer, velmar.tables.today_text);
    printer_newline(printer);
    printer_newline(printer);
  }
  emit_line(velmar, to_printer, ReportField{0, station.station_title});
  emit_line(velmar, to_printer, ReportField{0, ""});
  emit_line(velmar, to_printer, ReportField{6, "FACTORS FOR "},
            ReportField{0, settings.start_date_text}, ReportField{0, " - "},
            ReportField{0, settings.end_date_text}, ReportField{0, std::string(10, ' ')},
            ReportField{0, " Z0 ="}, ReportField{0, format_using(station.z0, "###.####")});
  emit_line(velmar, to_printer, ReportField{0, ""});
  emit_line(velmar, to_printer, ReportField{6, "CONST."}, ReportField{13, "EQULB ARG"},
            ReportField{26, "NODE FACT"}, ReportField{37, "SPEED"}, ReportField{52, "NDFCT*AMP"},
            ReportField{64, "V0+U-K'"});

  const ConstituentFactors& f = velmar.factors;
  const PredictionTerms& t = velmar.terms;
  for (int k = 0; k < constituent_count; ++k) {
    emit_line(velmar, to_printer, ReportField{6, format_text_field(constituent_names[k], 6)},
              ReportField{13, format_using(degrees(f.equilibrium_argument[k]), "###.####")},
              ReportField{25, format_using(f.node_factor[k], "##.#####")},
              ReportField{37, format_using(degrees(f.speed[k]), "###.#######")},
              ReportField{51, format_using(t.amplitude_factor[k], "###.####")},
              ReportField{63, format_using(degrees(t.phase[k]), "####.###")});
  }
  // The page stays open: the driver ends it with a form feed.
  if (to_printer) printer_flush(printer);

  console_locate(console, 25, 27);
  console_print(console, "HIT ANY KEY TO CONTINUE.");
  console_wait_any_key(console);
}

}  // namespace

void compute_case_factors(Velmar& velmar) {
  const CaseSettings& settings = velmar.settings;
  const StationData& station = velmar.station;

  show_computing_message(velmar.console, "COMPUTING ASTRONOMICAL FACTORS");
  velmar.elements = compute_elements(settings.start_day_number, settings.middle_day_number);
  if (settings.show_factors == 1) show_element_display(velmar);

  show_computing_message(velmar.console, "COMPUTING CONSTITUENT FACTORS");
  velmar.factors = compute_constituent_factors(velmar.elements);
  velmar.terms = compute_prediction_terms(velmar.factors, station.amplitude, station.epoch,
                                          station.z0, station.station_kind);
  // Amplitudes near the largest number (a station file may hold 1E308) would turn the
  // reports' values into infinities: that is an overflow, reported before any report runs.
  if (!predictions_stay_finite(velmar.terms))
    fail(failure_code::overflow, location::prediction_range,
         "the station's amplitudes give values beyond the range of a number");
  if (settings.show_factors == 1) show_factor_report(velmar);
}
