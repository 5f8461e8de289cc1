#include "velmar/reports/element_display.h"

#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/reports/shown_degrees.h"

namespace {

// A row of the display from row 3 on: a label and its value written directly after it, or
// an empty row (no label).
struct ElementRow {
  std::string_view label;
  double value = 0;    // a day number, or an angle in radians
  bool angle = false;  // shown in degrees as "####.######"; a day number as "##########.##"
};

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

}  // namespace

void show_element_display(Velmar& velmar) {
  Console& console = velmar.console;
  const AstroElements& e = velmar.elements;
  const ElementRow rows[] = {
      {"ELEMENTS EVALUATED AT START  OF INTERVAL, JD", velmar.settings.start_date.parsed_day_number},
      {},
      {"MEAN LONGITUDE OF MOON           (s)   ", e.element[element_index::s], true},
      {"MEAN LONGITUDE OF SUN            (h)   ", e.element[element_index::h], true},
      {"MEAN LONGITUDE OF LUNAR PERIGEE  (p)   ", e.element[element_index::p], true},
      {"MEAN LONGITUDE OF SOLAR PERIGEE  (p1)  ", e.element[element_index::p1], true},
      {},
      {"ELEMENTS EVALUATED AT MIDDLE OF INTERVAL, JD", velmar.settings.middle_day_number},
      {},
      {"LONGITUDE OF NODE OF LUNAR ORBIT (N)   ", e.element[element_index::N], true},
      {"OBLIQUITY OF ECLIPTIC            (w)   ", e.element[element_index::w], true},
      {"INCLINATION OF LUNAR ORBIT       (i)   ", e.element[element_index::i], true},
      {},
      {"OBLIQUITY OF LUNAR ORBIT         (I)   ", e.I, true},
      {"RT. ASC. OF INTERSECTION         (NU)  ", e.nu, true},
      {"LONG. IN ORBIT OF INTERSECTION   (XI)  ", e.xi, true},
      {"CONSTITUENT M1 ARGUMENT TERM     (QU)  ", e.Qu, true},
      {"CONSTITUENT L2 ARGUMENT TERM     (R)   ", e.R, true},
      {"LUNISOLAR   K1 ARGUMENT TERM     (NU') ", e.nu_prime, true},
      {"CONSTITUENT K2 ARGUMENT TERM     (NU'')", e.nu_second, true},
  };
  show_title_line(velmar);  // leaves the cursor on row 3
  for (const ElementRow& row : rows) {
    if (!row.label.empty()) {
      console_print(console, row.label);
      console_print(console, row.angle ? format_using(shown_degrees(row.value), "####.######")
                                       : format_using(row.value, "##########.##"));
    }
    console_newline(console);
  }

  // The answer is typed on row 25 and the cursor stays there, so the display does not scroll
  // before it is copied.
  console_locate(console, 25, 10);
  const std::string answer =
      ask_text(console, "PRINT UPDATED ELEMENTS (Y/N) ?  ",
               AskStyle{.add_question_mark = false, .end = AnswerEnd::stay_on_line});
  velmar.settings.answer = answer.substr(0, 1);
  if (answer_is_yes(velmar.settings.answer)) print_screen_copy(velmar);
}
