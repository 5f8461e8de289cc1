#include "velmar/reports/element_display.h"

#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/reports/shown_degrees.h"

namespace {

void show_element_row(Console& console, std::string_view label, const std::string& value) {
  console_print(console, label);
  console_print(console, value);
  console_newline(console);
}

void show_angle_row(Console& console, std::string_view label, double radians) {
  show_element_row(console, label, format_using(shown_degrees(radians), "####.######"));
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

}  // namespace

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
