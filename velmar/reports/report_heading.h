// The headings of the velmar reports and of the factor table: the title line, the lines
// every report begins with, and the texts that recur from report to report.
#pragma once

#include <string>
#include <string_view>

#include "velmar/reports/report_output.h"
#include "velmar/velmar_state.h"

inline constexpr std::string_view local_time_line =
    "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.";
inline constexpr std::string_view degree_sign = "\xF8";  // code page 437

// Where the printed title line begins: at column 1 (a page heading of its own: hourly
// values, the plot, given times) or at column 20 as on the screen (extremes, factors).
enum class PrintedTitle { at_column_1, as_on_screen };

// The title line with the empty line under it: "TIDE PREDICTION PROGRAM" and today_text in
// the next print zone, then two line ends. The screen is cleared first and the title
// written from row 1, column 20 (the cursor ends on row 3); the printer begins it at the
// column `printed` gives.
void write_title_line(const ReportOutput& out, Velmar& velmar, PrintedTitle printed);

// The top of a report's heading: the title line; the station title; a blank line; the
// units line; a blank line; the local-time line; a blank line. Each report adds its own
// lines below.
struct ReportHeadingTop {
  std::string units_line{};
  std::string printed_units_line{};  // where the printed one differs (extremes); else empty
  PrintedTitle printed_title = PrintedTitle::at_column_1;
  // The plot and given-times reports write "TYPE 'Q' TO QUIT." at row 25 under the station
  // title and go on at row 5, column 1, in place of the screen's blank line.
  bool quit_hint_under_title = false;
};
void write_report_heading_top(const ReportOutput& out, Velmar& velmar, const ReportHeadingTop& top);

// The units line of the hourly, plot and given-times reports: `prefix` ("HOURLY " or
// nothing), then "CURRENTS IN " + current_units + "." for a current station or "HEIGHTS IN "
// + height_units + "." for a tide station.
std::string units_line(const Velmar& velmar, std::string_view prefix);

// Shown for an azimuth outside 0 to 360: a current whose direction is not known.
inline constexpr std::string_view unknown_azimuth_word = "UNKNOWN";

// An azimuth line: `flood_label` + flood azimuth in free format (+ a degree sign when
// `degree_after_flood`) + `ebb_label` + ebb azimuth in free format + a degree sign; an
// azimuth outside 0 to 360 as " UNKNOWN ", without a degree sign.
std::string azimuth_line(const StationData& station, std::string_view flood_label,
                         std::string_view ebb_label, bool degree_after_flood);
// The azimuth line of the hourly, plot and given-times reports, with "(+)" and "(-)".
std::string signed_azimuth_line(const StationData& station, bool degree_after_flood);
