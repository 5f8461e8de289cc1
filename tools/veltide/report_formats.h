// A prediction's report and its four forms: a readable text table with a heading per day;
// CSV (RFC 4180, a header row, ISO 8601 times with their UTC offset); one JSON object; and
// iCalendar (RFC 5545, one event per high, low, flood, ebb and slack, times in UTC).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast/output_clock.h"
#include "stationfiles/station_credit.h"
#include "tools/veltide/row_clock.h"
#include "tools/veltide/veltide_options.h"

struct ReportRow {
  std::int64_t utc_seconds = 0;
  std::string kind;            // "high", "low", "flood", "ebb", "slack", ...; empty for a value
  double value = 0;            // in the report's units above its datum
  std::optional<double> rate;  // per hour, given times only
  bool has_value = true;       // false for the sun's and the moon's events and the day notes
  // A day note ("sun up all day", "moon down all day"): about the whole day of the clock
  // that begins at utc_seconds, not an instant.
  bool all_day = false;
  // An event's instant to the second (utc_seconds is rounded to the minute); JSON gives it.
  std::optional<std::int64_t> exact_utc_seconds = std::nullopt;
};

// A window: where the condition holds; clipped where the interval's start or end cuts it.
struct ReportWindow {
  std::int64_t start_utc = 0, end_utc = 0;
  bool clipped_start = false, clipped_end = false;
  // What in the sky cut the start (end): "sunrise" or "civil dawn" ("sunset", "civil dusk");
  // empty when the condition itself (or the interval) gives the edge.
  std::string start_cut, end_cut;
};

struct Report {
  std::string station_name;
  std::string origin;      // where the station was read: its data file or database record
  std::string source_id;   // for identifiers
  std::string kind_words;  // "tide", "current", "hydraulic current"
  bool current = false;
  // A current station's directions of maximum flood and ebb, degrees true; nothing where the
  // station does not give them (and at a tide station).
  std::optional<double> flood_direction_deg, ebb_direction_deg;
  std::optional<std::string> reference_name;  // a subordinate station's reference station
  std::optional<double> latitude_deg, longitude_deg;
  std::string datum;        // e.g. "Mean Lower Low Water"; empty at a current station
  std::string units;        // "feet", "metres", "knots", "metres per second"
  std::string unit_symbol;  // "ft", "m", "kn", "m/s"
  OutputClock clock;
  Prediction prediction = Prediction::events;
  std::vector<std::string> notes;
  // How the values were predicted and with how many constituents; empty for the month-by-
  // month prediction of the 37, whose reports stay as they were.
  std::string method;
  int constituent_count = 0;
  std::vector<ReportRow> rows;
  std::string window_rule;  // "height above 8.00 ft, in daylight, at least 1h00m"
  std::vector<ReportWindow> windows;
  // What the station's source asks to be shown with its predictions; nothing when it asks
  // for nothing. In every format: a closing line of text, a CSV column, JSON fields, the
  // iCalendar calendar's and every event's DESCRIPTION.
  std::optional<StationCredit> credit;
};

// "Credit: ..." of the report's station, the words every format and picture shows; empty
// when the station's source asks for nothing.
std::string credit_words(const Report& report);

std::string format_report(const Report& report, OutputFormat format);

// A series report written as it is predicted: its rows one by one, each part going to `sink`
// in chunks of about 64 KiB, so that memory does not grow with the number of rows; the bytes
// are those of format_report for the same rows. (A report of another kind, or a form of row
// the stream does not write itself, is kept and written by format_report at its end.)
struct ReportStream {
  const Report* report = nullptr;  // its `rows` are not read
  OutputFormat format = OutputFormat::text;
  std::function<void(std::string_view)> sink;
  std::string buffer;
  bool started = false;  // the head written (or the rows found to be kept)
  bool whole = false;    // the rows kept for format_report
  std::vector<ReportRow> kept;
  std::string tail;                      // what follows the rows
  std::size_t rows = 0;                  // rows written so far
  std::int64_t heading_day = INT64_MIN;  // the day of the last text heading
  RowClock clock;
  std::string fixed_fields;  // a CSV row's last fields: unit, datum, station and credit
};
ReportStream report_stream(const Report& report, OutputFormat format,
                           std::function<void(std::string_view)> sink);
void write_report_row(ReportStream& stream, const ReportRow& row);
// The report's end; every byte given to the sink.
void end_report(ReportStream& stream);

// ISO 8601 local time with its UTC offset, to the minute ("2027-01-05T04:12-08:00") or, when
// it has seconds, to the second; without an offset on a clock whose offset is not known.
std::string iso_time(const ClockReading& reading);
// RFC 5545 text value: backslash, semicolon, comma and line ends escaped.
std::string icalendar_text(const std::string& text);
// RFC 5545 content line folded at 75 octets (CR LF and a blank before each continuation),
// never inside a UTF-8 character; with its CR LF.
std::string folded_line(const std::string& line);
