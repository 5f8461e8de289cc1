/*
 * Asks whether to print, then writes the factor table with one row per constituent. The title is
 * written in a separate pass for the screen and the printer, while the heading and rows go through
 * one combined output that serves both. Angles and speeds are converted to degrees only as they
 * are formatted, so the stored factors and terms stay unchanged.
 */
#include "velmar/reports/factor_report.h"

#include <string>

#include "common/locations.h"
#include "common/number_format.h"
#include "velmar/reports/report_flow.h"
#include "velmar/reports/report_heading.h"
#include "velmar/reports/report_output.h"
#include "velmar/reports/shown_degrees.h"

void show_factor_report(Velmar& velmar) {
  Console& console = velmar.console;
  CaseSettings& settings = velmar.settings;
  const StationData& station = velmar.station;

  // Over the "COMPUTING" message. Only the whole answer "Y" or "y" prints the table.
  console_locate(console, 10, 20);
  const std::string answer = ask_text(console, "PRINT CONSTITUENT FACTORS (Y/N) ? ");
  // An answer such as "YES" gives 0. The choice is kept in the settings, so it outlasts this call.
  settings.print_factors = (answer == "Y" || answer == "y") ? 1 : 0;
  const bool printing = settings.print_factors == 1;

  if (printing) printer_begin(velmar.printer, location::factor_print);
  write_screen_then_printer(velmar, printing, [](const ReportOutput& title_out, Velmar& v) {
    write_title_line(title_out, v, PrintedTitle::as_on_screen);
  });
  const ReportOutput out = report_output(velmar, printing);
  output_line(out, station.station_title);
  output_newline(out);
  output_at(out, 6, "FACTORS FOR ");
  for (const std::string& item :
       {settings.start_date_text, std::string(" - "), settings.end_date_text, std::string(10, ' '),
        std::string(" Z0 ="), format_using(station.z0, "###.####")})
    output_print(out, item);
  output_newline(out);
  output_newline(out);
  output_at(out, 6, "CONST.");
  output_at(out, 13, "EQULB ARG");
  output_at(out, 26, "NODE FACT");
  output_at(out, 37, "SPEED");
  output_at(out, 52, "NDFCT*AMP");
  output_at(out, 64, "V0+U-K'");
  output_newline(out);

  const ConstituentFactors& f = velmar.factors;
  const PredictionTerms& t = velmar.terms;
  for (int k = 0; k < constituent_count; ++k) {
    output_at(out, 6, format_text_field(constituent_names[k], 6));
    output_at(out, 13, format_using(shown_degrees(f.equilibrium_argument[k]), "###.####"));
    // This field starts one column left of its heading because its first place is blank for small
    // numbers: 1.00000 in "##.#####" puts its 1 at column 26, under the N. The amplitude and phase
    // fields are offset in the same way.
    output_at(out, 25, format_using(f.node_factor[k], "##.#####"));
    output_at(out, 37, format_using(shown_degrees(f.speed[k]), "###.#######"));
    output_at(out, 51, format_using(t.amplitude_factor[k], "###.####"));
    output_at(out, 63, format_using(shown_degrees(t.phase[k]), "####.###"));
    output_newline(out);
  }
  // The page stays open: the driver ends it with a form feed.
  if (printing) printer_flush(velmar.printer);

  // Comes after the flush, so the printed rows are not held back while the user reads the screen.
  wait_at_report_end(velmar);
}
