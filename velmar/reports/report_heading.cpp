/*
 * Writes the opening lines of a report through a ReportOutput and builds the units and azimuth
 * texts that go into them. write_report_heading_top starts with write_title_line, which clears the
 * screen, so nothing may be put on the screen before it. The string builders only read the station
 * data and write nothing.
 */
#include "velmar/reports/report_heading.h"

#include "common/number_format.h"
#include "velmar/reports/report_flow.h"

namespace {

constexpr int screen_title_column = 20;

}  // namespace

void write_title_line(const ReportOutput& out, Velmar& velmar, PrintedTitle printed) {
  if (out.console != nullptr) {
    console_clear(*out.console);
    // With no column move in the other case, a printed title starts wherever the printer already
    // stands.
    console_locate(*out.console, 1, screen_title_column);
  }
  if (out.printer != nullptr && printed == PrintedTitle::as_on_screen)
    printer_move_to_column(*out.printer, screen_title_column);
  output_print(out, "TIDE PREDICTION PROGRAM");
  output_next_zone(out);  // column 57 on the screen
  output_print(out, velmar.tables.today_text);
  output_newline(out);
  output_newline(out);  // the second line stays empty
}

void write_report_heading_top(const ReportOutput& out, Velmar& velmar,
                              const ReportHeadingTop& top) {
  write_title_line(out, velmar, top.printed_title);
  output_line(out, velmar.station.station_title);
  // The hint goes to row 25, so the cursor must be brought back before the units line. The station
  // title has ended on row 4, and going on at row 5 leaves that row blank. The printer has not
  // moved, so it needs a line end of its own for the same blank line. A printer-only output takes
  // the other branch and gets one there.
  if (top.quit_hint_under_title && out.console != nullptr) {
    show_hint(velmar, quit_hint);
    console_locate(*out.console, 5, 1);
    if (out.printer != nullptr) printer_newline(*out.printer);
  } else {
    output_newline(out);
  }
  output_line(out, top.units_line,
              top.printed_units_line.empty() ? top.units_line : top.printed_units_line);
  output_newline(out);
  output_line(out, local_time_line);
  output_newline(out);
}

std::string units_line(const Velmar& velmar, std::string_view prefix) {
  const StationData& station = velmar.station;
  return std::string(prefix) + (is_current_station(velmar)
                                    ? "CURRENTS IN " + station.current_units + "."
                                    : "HEIGHTS IN " + station.height_units + ".");
}

namespace {

// An azimuth in free format with its degree sign (when asked), or, for a direction outside
// 0 to 360 (a station whose direction is not known is stored with 361), the word for it
// between the blanks of free format.
std::string azimuth_text(double azimuth_deg, bool with_degree_sign) {
  // The test is negated so that a NaN also gives the word; 0 and 360 themselves still print as
  // numbers.
  if (!(azimuth_deg >= 0 && azimuth_deg <= 360))
    return " " + std::string(unknown_azimuth_word) + " ";
  std::string text = format_free(azimuth_deg);
  if (with_degree_sign) text += degree_sign;
  return text;
}

}  // namespace

std::string azimuth_line(const StationData& station, std::string_view flood_label,
                         std::string_view ebb_label, bool degree_after_flood) {
  return std::string(flood_label) + azimuth_text(station.flood_azimuth, degree_after_flood) +
         std::string(ebb_label) + azimuth_text(station.ebb_azimuth, true);
}

std::string signed_azimuth_line(const StationData& station, bool degree_after_flood) {
  return azimuth_line(station, "AZIMUTH AT FLOOD (+) =", " AT EBB (-) =", degree_after_flood);
}
