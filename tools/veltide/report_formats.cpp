#include "tools/veltide/report_formats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

constexpr const char* weekday_names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

// A small negative such as -0.004 prints as "-0.00", and the sign is dropped so that a value near
// zero reads the same from either side. -0.006 still gives "-0.01".
std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string date_text(const ClockReading& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", r.year, r.month, r.day);
  return text;
}

// Seconds appear just when they are not 0: "14:05", but "14:05:30". iso_time builds on this, so a
// reader of the CSV or JSON must accept both lengths.
std::string clock_text(const ClockReading& r) {
  char text[32];
  if (r.second != 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.hour, r.minute, r.second);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", r.hour, r.minute);
  }
  return text;
}

std::string what_is_predicted(const Report& r) {
  switch (r.prediction) {
    case Prediction::events:
      return r.current ? "Floods, ebbs and slack water" : "Highs and lows";
    case Prediction::series:
      return r.current ? "Currents" : "Heights";
    case Prediction::given_times:
      return r.current ? "Currents and their rates" : "Heights and their rates";
    case Prediction::windows:
      return "Windows of " + r.window_rule;
  }
  return "";
}

// A height means nothing without its datum. A current has none, and needs the meaning of its sign
// instead.
std::string measured_in(const Report& r) {
  std::string text = (r.current ? "currents in " : "heights in ") + r.units;
  if (!r.current) text += " above " + r.datum;
  if (r.current) text += ", flood positive";
  return text;
}

// "4h28m", "45m", "2d3h00m".
std::string duration_text(std::int64_t seconds) {
  // Rounding to the minute comes before the split into units, so 3599 seconds becomes 60 minutes
  // and prints "1h00m", never "60m". The CSV and JSON durations round in the same way and must
  // stay in step with this.
  const std::int64_t minutes = (seconds + 30) / 60;
  char text[48];
  if (minutes >= 1440) {
    std::snprintf(text, sizeof text, "%lldd%lldh%02lldm", static_cast<long long>(minutes / 1440),
                  static_cast<long long>(minutes % 1440 / 60),
                  static_cast<long long>(minutes % 60));
  } else if (minutes >= 60) {
    std::snprintf(text, sizeof text, "%lldh%02lldm", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
  } else {
    std::snprintf(text, sizeof text, "%lldm", static_cast<long long>(minutes));
  }
  return text;
}

std::string clipped_words(const ReportWindow& w) {
  // Both cuts are tested first, or the start alone would be reported for a window cut twice. An
  // empty result means an uncut window, and the calendar writer tests for that.
  if (w.clipped_start && w.clipped_end) return "both";
  if (w.clipped_start) return "start";
  if (w.clipped_end) return "end";
  return "";
}

// What cut a window's edge, in words: the interval's start or end, or the sky's event.
std::string cut_words(const ReportWindow& w) {
  std::string out;
  if (w.clipped_start) out += "  (cut by the interval's start)";
  if (!w.start_cut.empty()) out += "  (cut by " + w.start_cut + ")";
  if (w.clipped_end) out += "  (cut by the interval's end)";
  if (!w.end_cut.empty()) out += "  (cut by " + w.end_cut + ")";
  return out;
}

// The windows under a heading per day of their start: start, end (its date when another
// day's), duration, and what cut them; with the sun's and the moon's rows of those days
// among them in time order.
std::string text_windows(const Report& r) {
  struct Line {
    std::int64_t utc = 0;
    std::string text;
  };
  std::vector<Line> lines;
  for (const ReportWindow& w : r.windows) {
    const ClockReading start = read_clock(r.clock, w.start_utc);
    const ClockReading end = read_clock(r.clock, w.end_utc);
    std::string end_text = clock_text(end) + " " + end.abbreviation;
    if (date_text(end) != date_text(start)) end_text = date_text(end) + " " + end_text;
    lines.push_back({w.start_utc, "  " + clock_text(start) + " " + start.abbreviation + " to " +
                                      end_text + "  " + duration_text(w.end_utc - w.start_utc) +
                                      cut_words(w)});
  }
  for (const ReportRow& row : r.rows) {
    const ClockReading reading = read_clock(r.clock, row.utc_seconds);
    char line[160];
    std::snprintf(line, sizeof line, "  %-13s %s",
                  (clock_text(reading) + " " + reading.abbreviation).c_str(), row.kind.c_str());
    lines.push_back({row.utc_seconds, line});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.utc < b.utc; });
  std::string out;
  std::string day;
  for (const Line& line : lines) {
    const ClockReading reading = read_clock(r.clock, line.utc);
    const std::string this_day = date_text(reading);
    if (this_day != day) {
      out += "\n" + std::string(weekday_names[reading.weekday]) + " " + this_day + "\n";
      day = this_day;
    }
    out += line.text + "\n";
  }
  return out;
}

// A direction in whole degrees true, "50° true".
std::string direction_text(double degrees) {
  return std::to_string(std::lround(degrees) % 360) + "\u00B0 true";
}

// The direction of a current row: the flood's for a flood (or a positive value), the ebb's
// for an ebb (or a negative value); nothing for a slack, a sky row or an unknown direction.
std::optional<double> row_direction(const Report& r, const ReportRow& row) {
  if (!r.current || !row.has_value || row.kind == "slack") return std::nullopt;
  const bool flood = row.kind == "flood" || (row.kind != "ebb" && row.value > 0);
  const bool ebb = row.kind == "ebb" || (row.kind != "flood" && row.value < 0);
  if (flood) return r.flood_direction_deg;
  if (ebb) return r.ebb_direction_deg;
  return std::nullopt;
}

// `text` padded with blanks to `width` columns, on the left when `right` (printf's %Ns) or
// on the right (%-Ns); a longer text whole.
void append_aligned(std::string& out, std::string_view text, std::size_t width, bool right) {
  const std::size_t pad = text.size() < width ? width - text.size() : 0;
  if (right) out.append(pad, ' ');
  out += text;
  if (!right) out.append(pad, ' ');
}

std::string text_report(const Report& r) {
  std::string out = r.station_name + "\n";
  out += "  " + r.kind_words + " station, " + r.origin + "\n";
  if (r.flood_direction_deg || r.ebb_direction_deg) {
    std::string directions;
    if (r.flood_direction_deg)
      directions = "flood direction " + direction_text(*r.flood_direction_deg);
    if (r.ebb_direction_deg)
      directions += (directions.empty() ? "" : ", ") + std::string("ebb direction ") +
                    direction_text(*r.ebb_direction_deg);
    out += "  " + directions + "\n";
  }
  if (r.reference_name)
    out += "  subordinate station of " + *r.reference_name +
           ": its reference's highs and lows moved and scaled by the published differences\n";
  if (!r.method.empty()) out += "  method: " + r.method + "\n";
  for (const std::string& note : r.notes) out += "  note: " + note + "\n";
  // "Heights in metres above ...", not "Heights; heights in metres above ...".
  const std::string what = what_is_predicted(r);
  const std::string measured = measured_in(r);
  if (r.prediction == Prediction::series) {
    out += std::string(1, static_cast<char>(std::toupper(measured[0]))) + measured.substr(1) + "\n";
  } else {
    out += what + "; " + measured + "\n";
  }
  out += "Times: " + r.clock.description + "\n";
  std::string day;
  // With windows, the sun's and the moon's rows go among them.
  for (const ReportRow& row :
       r.prediction == Prediction::windows ? std::vector<ReportRow>{} : r.rows) {
    const ClockReading reading = read_clock(r.clock, row.utc_seconds);
    const std::string this_day = date_text(reading);
    if (this_day != day) {
      out += "\n" + std::string(weekday_names[reading.weekday]) + " " + this_day + "\n";
      day = this_day;
    }
    // The row as "  %-13s %-10s %9s %s" and its kin would print it into 160 bytes, without
    // printf's parsing of its format on every row.
    const std::string time = clock_text(reading) + " " + reading.abbreviation;
    const std::size_t row_start = out.size();
    out += "  ";
    append_aligned(out, time, 13, false);
    out += ' ';
    if (r.prediction == Prediction::events && !row.has_value) {
      out += row.kind;
    } else if (r.prediction == Prediction::events) {
      append_aligned(out, row.kind, 10, false);
      out += ' ';
      append_aligned(out, two_decimals(row.value), 9, true);
      out += ' ';
      out += r.unit_symbol;
    } else {
      append_aligned(out, two_decimals(row.value), 9, true);
      out += ' ';
      out += r.unit_symbol;
      if (row.rate) {
        out += ' ';
        append_aligned(out, two_decimals(*row.rate), 9, true);
        out += ' ';
        out += r.unit_symbol;
        out += "/h";
      }
    }
    out += '\n';
    // snprintf's cut at 159 bytes, which no real row reaches.
    if (out.size() - row_start > 159) out.resize(row_start + 159);
  }
  if (r.prediction == Prediction::windows) out += text_windows(r);
  if (r.rows.empty() && r.windows.empty()) out += "\n(none in this interval)\n";
  if (r.credit) out += "\n" + credit_words(r) + "\n";
  return out;
}

// RFC 4180: a field with a comma, a quotation mark or a line end is quoted, its quotation
// marks doubled; records end in CR LF.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Both arms are made strings so that they share one type. The text Pier 3, "old" side comes out
  // as "Pier 3, ""old"" side".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csv_windows(const Report& r) {
  std::string out =
      "start,end,duration_minutes,clipped,start_cut,end_cut,condition,station,credit\r\n";
  const std::string credit = csv_field(r.credit ? credit_line(*r.credit) : "");
  struct Record {
    std::int64_t utc = 0;
    std::string text;
  };
  std::vector<Record> records;
  for (const ReportWindow& w : r.windows) {
    records.push_back({w.start_utc, iso_time(read_clock(r.clock, w.start_utc)) + "," +
                                        iso_time(read_clock(r.clock, w.end_utc)) + "," +
                                        std::to_string((w.end_utc - w.start_utc + 30) / 60) + "," +
                                        clipped_words(w) + "," + w.start_cut + "," + w.end_cut +
                                        "," + csv_field(r.window_rule) + "," +
                                        csv_field(r.station_name) + "," + credit + "\r\n"});
  }
  // A row of the sun or the moon: its instant as start and end, no duration, its words as
  // the condition.
  for (const ReportRow& row : r.rows) {
    const std::string time = iso_time(read_clock(r.clock, row.utc_seconds));
    records.push_back({row.utc_seconds, time + "," + time + ",0,,,," + csv_field(row.kind) + "," +
                                            csv_field(r.station_name) + "," + credit + "\r\n"});
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.utc < b.utc; });
  for (const Record& record : records) out += record.text;
  return out;
}

std::string csv_report(const Report& r) {
  if (r.prediction == Prediction::windows) return csv_windows(r);
  std::string out;
  const bool events = r.prediction == Prediction::events;
  const bool rates = r.prediction == Prediction::given_times;
  // A current station's rows carry their direction (degrees true) in a column of their own.
  const bool directions = r.current;
  out += std::string("time,zone,") + (events ? "event," : "") + "value," + (rates ? "rate," : "") +
         (directions ? "direction," : "") + "unit,datum,station,credit\r\n";
  const std::string unit = csv_field(r.unit_symbol);
  const std::string datum = csv_field(r.current ? "" : r.datum);
  const std::string station = csv_field(r.station_name);
  const std::string credit = csv_field(r.credit ? credit_line(*r.credit) : "");
  for (const ReportRow& row : r.rows) {
    const ClockReading reading = read_clock(r.clock, row.utc_seconds);
    out += iso_time(reading) + "," + csv_field(reading.abbreviation) + ",";
    if (events) out += csv_field(row.kind) + ",";
    out += (row.has_value ? two_decimals(row.value) : "") + ",";
    if (rates) out += (row.rate ? two_decimals(*row.rate) : "") + ",";
    if (directions) {
      const std::optional<double> direction = row_direction(r, row);
      out += (direction ? std::to_string(std::lround(*direction) % 360) : "") + ",";
    }
    // The sun's and the moon's rows have no value, so neither unit nor datum.
    out += (row.has_value ? unit + "," + datum : std::string(",")) + "," + station + "," + credit +
           "\r\n";
  }
  return out;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // The escape is six characters and a terminating zero, so it fits in 8.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Six decimals of a degree are about 0.1 m on the ground. The calendar also uses this for GEO, but
// checks both coordinates first, so "null" does not get there.
std::string json_number(const std::optional<double>& value) {
  if (!value) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", *value);
  return text;
}

// "2027-01-05T12:03:27Z": an instant in UTC to the second.
std::string utc_second_text(std::int64_t utc_seconds) {
  const ClockReading u = read_clock(utc_clock(), utc_seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", u.year, u.month, u.day, u.hour,
                u.minute, u.second);
  return text;
}

std::string json_report(const Report& r) {
  std::string out = "{\n";
  out += "  \"station\": {\n";
  out += "    \"name\": " + json_string(r.station_name) + ",\n";
  out += "    \"source\": " + json_string(r.origin) + ",\n";
  out += "    \"kind\": " + json_string(r.kind_words) + ",\n";
  if (r.current) {
    // Degrees true; null where the station does not give them.
    auto direction = [](const std::optional<double>& d) {
      return d ? std::to_string(std::lround(*d) % 360) : std::string("null");
    };
    out += "    \"flood_direction_deg\": " + direction(r.flood_direction_deg) + ",\n";
    out += "    \"ebb_direction_deg\": " + direction(r.ebb_direction_deg) + ",\n";
  }
  out += "    \"latitude\": " + json_number(r.latitude_deg) + ",\n";
  out += "    \"longitude\": " + json_number(r.longitude_deg) + ",\n";
  out +=
      "    \"reference\": " + (r.reference_name ? json_string(*r.reference_name) : "null") + ",\n";
  out += "    \"notes\": [";
  for (std::size_t i = 0; i < r.notes.size(); ++i) out += (i ? ", " : "") + json_string(r.notes[i]);
  out += "],\n";
  if (r.credit) {
    out += "    \"credit\": {\"source\": " + json_string(r.credit->source) +
           ", \"attribution\": " + json_string(r.credit->attribution) +
           ", \"licence\": " + json_string(r.credit->licence) + ", \"not_for_commercial_use\": " +
           (r.credit->not_for_commercial_use ? "true" : "false") +
           ", \"text\": " + json_string(credit_line(*r.credit)) + "}\n  },\n";
  } else {
    out += "    \"credit\": null\n  },\n";
  }
  if (!r.method.empty()) {
    out += "  \"method\": " + json_string(r.method) + ",\n";
    out += "  \"constituents\": " + std::to_string(r.constituent_count) + ",\n";
  }
  out += "  \"datum\": " + (r.current ? std::string("null") : json_string(r.datum)) + ",\n";
  out += "  \"units\": " + json_string(r.units) + ",\n";
  out += "  \"zone\": " + json_string(r.clock.description) + ",\n";
  if (r.prediction == Prediction::windows) {
    out += "  \"condition\": " + json_string(r.window_rule) + ",\n  \"windows\": [";
    for (std::size_t i = 0; i < r.windows.size(); ++i) {
      const ReportWindow& w = r.windows[i];
      out += i ? ",\n    {" : "\n    {";
      out += "\"start\": " + json_string(iso_time(read_clock(r.clock, w.start_utc))) + ", ";
      out += "\"end\": " + json_string(iso_time(read_clock(r.clock, w.end_utc))) + ", ";
      out += "\"duration_minutes\": " + std::to_string((w.end_utc - w.start_utc + 30) / 60) + ", ";
      out += std::string("\"clipped_start\": ") + (w.clipped_start ? "true" : "false") + ", ";
      out += std::string("\"clipped_end\": ") + (w.clipped_end ? "true" : "false") + ", ";
      out += "\"start_cut\": " + (w.start_cut.empty() ? "null" : json_string(w.start_cut)) + ", ";
      out += "\"end_cut\": " + (w.end_cut.empty() ? "null" : json_string(w.end_cut)) + "}";
    }
    out += r.windows.empty() ? "]" : "\n  ]";
    if (!r.rows.empty()) {
      // The sun's and the moon's events of --sun-moon.
      out += ",\n  \"sky\": [";
      for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const ReportRow& row = r.rows[i];
        const ClockReading reading = read_clock(r.clock, row.utc_seconds);
        out += i ? ",\n    {" : "\n    {";
        out += "\"time\": " + json_string(iso_time(reading)) + ", ";
        out += "\"abbreviation\": " + json_string(reading.abbreviation) + ", ";
        out += "\"kind\": " + json_string(row.kind) + "}";
      }
      out += "\n  ]";
    }
    out += "\n}\n";
    return out;
  }
  const bool events = r.prediction == Prediction::events;
  out += std::string("  \"") + (events ? "events" : "values") + "\": [";
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const ReportRow& row = r.rows[i];
    const ClockReading reading = read_clock(r.clock, row.utc_seconds);
    out += i ? ",\n    {" : "\n    {";
    out += "\"time\": " + json_string(iso_time(reading)) + ", ";
    out += "\"abbreviation\": " + json_string(reading.abbreviation) + ", ";
    if (events) out += "\"kind\": " + json_string(row.kind) + ", ";
    if (row.exact_utc_seconds)
      out += "\"utc_second\": " + json_string(utc_second_text(*row.exact_utc_seconds)) + ", ";
    out += "\"value\": " + (row.has_value ? two_decimals(row.value) : std::string("null"));
    if (row.rate) out += ", \"rate\": " + two_decimals(*row.rate);
    out += "}";
  }
  out += r.rows.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

// The result looks like 20270314T100000Z. The final Z marks UTC, so the calendar needs no zone
// definitions. With a four-digit year the first 13 characters end at the minute, and the UIDs
// below are cut there.
std::string utc_stamp(std::int64_t utc_seconds) {
  const ClockReading u = read_clock(utc_clock(), utc_seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", u.year, u.month, u.day, u.hour,
                u.minute, u.second);
  return text;
}

// "20270621": the date `days` after 1970-01-01.
std::string compact_date(std::int64_t days) {
  const ClockReading d = read_clock(utc_clock(), days * 86400);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// A piece of a UID: letters and digits in lower case, every other run of characters one
// "-", none at either end ("Boston, Boston Harbor" is "boston-boston-harbor").
std::string uid_part(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) {
      out += static_cast<char>(std::tolower(byte));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// An event's UID (RFC 5545 3.8.4.7): its UTC minute, what it is and the station's name, so
// that it is the same whenever the same event is predicted again, from another version of
// the database included (whose file name holds its date), and never begins with "-".
std::string event_uid(const Report& r, const std::string& what, const std::string& utc_stamp) {
  std::string station = uid_part(r.station_name);
  if (station.empty()) station = uid_part(r.source_id);
  return utc_stamp.substr(0, 13) + "-" + uid_part(what) + "-" + station + "@veltide";
}

std::string icalendar_report(const Report& r) {
  std::string out;
  auto line = [&out](const std::string& text) { out += folded_line(text); };
  line("BEGIN:VCALENDAR");
  line("VERSION:2.0");
  line("PRODID:-//velmar//veltide//EN");
  line("CALSCALE:GREGORIAN");
  line("X-WR-CALNAME:" + icalendar_text(what_is_predicted(r) + " at " + r.station_name));
  // The calendar's own description (RFC 7986 5.2) carries the credit once for the whole
  // calendar; every event's DESCRIPTION carries it again, for an event copied alone.
  const std::string credit = credit_words(r);
  if (!credit.empty()) {
    line("DESCRIPTION:" + icalendar_text(credit));
    line("X-WR-CALDESC:" + icalendar_text(credit));  // the form calendar programs show
  }
  const auto description = [&](const std::string& words) {
    std::string text = words;
    if (!credit.empty()) text += (text.empty() ? "" : ". ") + credit;
    if (!text.empty()) line("DESCRIPTION:" + icalendar_text(text));
  };
  const std::string stamp = utc_stamp(static_cast<std::int64_t>(std::time(nullptr)));
  for (const ReportWindow& w : r.windows) {
    const std::string start = utc_stamp(w.start_utc);
    line("BEGIN:VEVENT");
    line("UID:" + event_uid(r, "window", start));
    line("DTSTAMP:" + stamp);
    line("DTSTART:" + start);
    line("DTEND:" + utc_stamp(w.end_utc));
    std::string summary = r.window_rule;
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(summary[0]));
    if (!clipped_words(w).empty())
      summary += " (cut by the interval's " + std::string(w.clipped_start ? "start" : "end") + ")";
    if (!w.start_cut.empty()) summary += " (cut by " + w.start_cut + ")";
    if (!w.end_cut.empty()) summary += " (cut by " + w.end_cut + ")";
    line("SUMMARY:" + icalendar_text(summary));
    line("LOCATION:" + icalendar_text(r.station_name));
    if (r.latitude_deg && r.longitude_deg)
      line("GEO:" + json_number(r.latitude_deg) + ";" + json_number(r.longitude_deg));
    description("");
    line("TRANSP:TRANSPARENT");
    line("END:VEVENT");
  }
  for (const ReportRow& row : r.rows) {
    const std::string start = utc_stamp(row.utc_seconds);
    line("BEGIN:VEVENT");
    line("UID:" + event_uid(r, row.kind, start));
    line("DTSTAMP:" + stamp);
    if (row.all_day) {
      // A day note is an all-day event of the report's clock's date (RFC 5545 3.6.1: DTEND
      // the next date).
      const ClockReading day = read_clock(r.clock, row.utc_seconds);
      const std::int64_t days = *days_since_1970(day.year, day.month, day.day);
      line("DTSTART;VALUE=DATE:" + compact_date(days));
      line("DTEND;VALUE=DATE:" + compact_date(days + 1));
    } else {
      line("DTSTART:" + start);
      line("DTEND:" + start);
    }
    std::string summary = row.kind;
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(summary[0]));
    if (row.kind != "slack" && row.has_value)
      summary += " " + two_decimals(row.value) + " " + r.unit_symbol;
    line("SUMMARY:" + icalendar_text(summary));
    line("LOCATION:" + icalendar_text(r.station_name));
    if (r.latitude_deg && r.longitude_deg)
      line("GEO:" + json_number(r.latitude_deg) + ";" + json_number(r.longitude_deg));
    std::string words = row.has_value ? measured_in(r) : "";
    if (const std::optional<double> direction = row_direction(r, row))
      words += (words.empty() ? "" : "; ") + row.kind + " direction " + direction_text(*direction);
    description(words);
    line("TRANSP:TRANSPARENT");
    line("END:VEVENT");
  }
  line("END:VCALENDAR");
  return out;
}

// A series written as it is predicted: each row formatted into a buffer without building
// strings (digits by integer arithmetic and std::to_chars, the zone's offset and
// abbreviation once per offset period, the date once a day), the buffer given to the sink
// in chunks of about 64 KiB.

void append_digits(std::string& out, int value, int width) {
  char digits[12];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  const auto length = static_cast<int>(end - digits);
  if (value >= 0 && length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(digits, end);
}

// "2027-01-05" as "%04d-%02d-%02d" writes it.
void append_date(std::string& out, const RowReading& r) {
  if (r.year < 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", r.year, r.month, r.day);
    out += text;
    return;
  }
  append_digits(out, r.year, 4);
  out += '-';
  append_digits(out, r.month, 2);
  out += '-';
  append_digits(out, r.day, 2);
}

// "04:12", or "04:12:30" when the instant has seconds.
void append_clock(std::string& out, const RowReading& r) {
  append_digits(out, r.hour, 2);
  out += ':';
  append_digits(out, r.minute, 2);
  if (r.second != 0) {
    out += ':';
    append_digits(out, r.second, 2);
  }
}

void append_iso_time(std::string& out, const RowReading& r) {
  append_date(out, r);
  out += 'T';
  append_clock(out, r);
  out += *r.offset;
}

// "%.2f" (std::to_chars with a precision rounds as printf does), with "-0.00" as "0.00".
std::size_t two_decimals_into(char* text, std::size_t size, double value) {
  const auto [end, error] = std::to_chars(text, text + size, value, std::chars_format::fixed, 2);
  if (error != std::errc{})
    return static_cast<std::size_t>(std::snprintf(text, size, "%.2f", value));
  const auto length = static_cast<std::size_t>(end - text);
  if (std::string_view(text, length) == "-0.00") {
    std::memcpy(text, "0.00", 4);
    return 4;
  }
  return length;
}

void append_two_decimals(std::string& out, double value) {
  char text[400];  // the largest double has 309 digits
  out.append(text, two_decimals_into(text, sizeof text, value));
}

// As "%9s" writes a number of two decimals: blanks before it up to `width` characters.
void append_two_decimals_right(std::string& out, double value, std::size_t width) {
  char text[400];
  const std::size_t length = two_decimals_into(text, sizeof text, value);
  if (length < width) out.append(width - length, ' ');
  out.append(text, length);
}

// As "%-Ns" pads a text written since `start`: blanks after it up to `width` characters.
void pad_from(std::string& out, std::size_t start, std::size_t width) {
  if (out.size() - start < width) out.append(width - (out.size() - start), ' ');
}

bool plain_csv(const std::string& text) {
  return text.find_first_of(",\"\r\n") == std::string::npos;
}

bool plain_json(const std::string& text) {
  for (char c : text)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// A value row of a series, as text_report writes it (its day's heading first on a new day).
void text_row(ReportStream& s, const ReportRow& row) {
  const Report& r = *s.report;
  std::string& out = s.buffer;
  const RowReading reading = read_row_clock(s.clock, row.utc_seconds);
  if (reading.day_number != s.heading_day) {
    out += '\n';
    out += weekday_names[reading.weekday];
    out += ' ';
    append_date(out, reading);
    out += '\n';
    s.heading_day = reading.day_number;
  }
  out += "  ";
  const std::size_t time_start = out.size();
  append_clock(out, reading);
  out += ' ';
  out += *reading.abbreviation;
  pad_from(out, time_start, 13);
  out += ' ';
  append_two_decimals_right(out, row.value, 9);
  out += ' ';
  out += r.unit_symbol;
  out += '\n';
}

// A value row of a series, as csv_report writes it.
void csv_row(ReportStream& s, const ReportRow& row) {
  const Report& r = *s.report;
  std::string& out = s.buffer;
  const RowReading reading = read_row_clock(s.clock, row.utc_seconds);
  append_iso_time(out, reading);
  out += ',';
  out +=
      plain_csv(*reading.abbreviation) ? *reading.abbreviation : csv_field(*reading.abbreviation);
  out += ',';
  append_two_decimals(out, row.value);
  out += ',';
  if (r.current) {
    if (const std::optional<double> direction = row_direction(r, row))
      append_digits(out, static_cast<int>(std::lround(*direction) % 360), 0);
    out += ',';
  }
  out += s.fixed_fields;
  out += "\r\n";
}

// A value row of a series, as json_report writes it.
void json_row(ReportStream& s, const ReportRow& row) {
  std::string& out = s.buffer;
  const RowReading reading = read_row_clock(s.clock, row.utc_seconds);
  out += s.rows ? ",\n    {" : "\n    {";
  out += "\"time\": \"";
  append_iso_time(out, reading);
  out += "\", \"abbreviation\": ";
  if (plain_json(*reading.abbreviation)) {
    out += '"';
    out += *reading.abbreviation;
    out += '"';
  } else {
    out += json_string(*reading.abbreviation);
  }
  out += ", \"value\": ";
  append_two_decimals(out, row.value);
  out += '}';
}

void format_row(ReportStream& s, const ReportRow& row) {
  switch (s.format) {
    case OutputFormat::text:
      text_row(s, row);
      break;
    case OutputFormat::csv:
      csv_row(s, row);
      break;
    case OutputFormat::json:
      json_row(s, row);
      break;
    case OutputFormat::icalendar:
      break;
  }
  ++s.rows;
}

constexpr std::size_t stream_chunk_bytes = 65536;

void flush_stream(ReportStream& s) {
  if (s.buffer.empty()) return;
  s.sink(s.buffer);
  s.buffer.clear();
}

// The head and the end of the report, cut from format_report's text of the first row and a
// second one (a day, an hour, a minute and a second later, the value negated): what stands
// before and after the rows as this stream writes them. When the two do not agree (a form of
// row this stream does not know), the rows are kept and format_report writes them all.
void start_rows(ReportStream& s, const ReportRow& first) {
  s.started = true;
  const Report& r = *s.report;
  ReportRow second = first;
  second.utc_seconds += 86400 + 3661;
  second.value = -first.value;
  Report sample = r;
  sample.rows = {first, second};
  const std::string whole = format_report(sample, s.format);
  ReportStream trial = report_stream(r, s.format, {});
  format_row(trial, first);
  format_row(trial, second);
  const std::size_t at =
      s.format == OutputFormat::icalendar ? std::string::npos : whole.find(trial.buffer);
  if (r.prediction != Prediction::series || at == std::string::npos ||
      whole.find(trial.buffer, at + 1) != std::string::npos) {
    s.whole = true;
    return;
  }
  s.buffer += whole.substr(0, at);
  s.tail = whole.substr(at + trial.buffer.size());
}
}  // namespace

std::string credit_words(const Report& report) {
  return report.credit ? "Credit: " + credit_line(*report.credit) : "";
}

std::string iso_time(const ClockReading& r) {
  std::string text = date_text(r) + "T" + clock_text(r);
  // A local time whose offset is not known is written without one (ISO 8601 local time).
  if (!r.offset_known) return text;
  return text + offset_text(r.offset_seconds);
}

std::string icalendar_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Backslash, semicolon and comma have a meaning in iCalendar text values and take a backslash.
    // A carriage return is dropped, so CR LF becomes a single \n.
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string folded_line(const std::string& line) {
  std::string out;
  std::size_t octets = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The top two bits tell the bytes of UTF-8 apart: in an e with an acute accent, C3 A9, the
    // first byte begins a character and the second, with bits 10, continues it.
    const auto byte = static_cast<unsigned char>(line[i]);
    // A continuation byte of UTF-8 is never the first of a folded line.
    const bool starts_character = (byte & 0xC0) != 0x80;
    if (starts_character && octets >= 75) {
      out += "\r\n ";
      // The space that opens a continuation line counts as its first octet. An ASCII line of 80
      // characters splits into 75, then the space and 5 more; a reader takes out the break and the
      // space to restore it.
      octets = 1;
    }
    out += line[i];
    ++octets;
  }
  return out + "\r\n";
}

std::string format_report(const Report& report, OutputFormat format) {
  switch (format) {
    case OutputFormat::text:
      return text_report(report);
    case OutputFormat::csv:
      return csv_report(report);
    case OutputFormat::json:
      return json_report(report);
    case OutputFormat::icalendar:
      return icalendar_report(report);
  }
  // Reached just for a value that none of the cases names.
  return "";
}

ReportStream report_stream(const Report& report, OutputFormat format,
                           std::function<void(std::string_view)> sink) {
  ReportStream s;
  s.report = &report;
  s.format = format;
  s.sink = std::move(sink);
  s.clock = row_clock(report.clock);
  s.fixed_fields = csv_field(report.unit_symbol) + "," +
                   csv_field(report.current ? "" : report.datum) + "," +
                   csv_field(report.station_name) + "," +
                   csv_field(report.credit ? credit_line(*report.credit) : "");
  return s;
}

void write_report_row(ReportStream& s, const ReportRow& row) {
  if (!s.started) start_rows(s, row);
  if (s.whole) {
    s.kept.push_back(row);
    return;
  }
  format_row(s, row);
  if (s.buffer.size() >= stream_chunk_bytes) flush_stream(s);
}

void end_report(ReportStream& s) {
  if (!s.started || s.whole) {
    Report whole = *s.report;
    whole.rows = std::move(s.kept);
    s.buffer = format_report(whole, s.format);
  } else {
    s.buffer += s.tail;
  }
  flush_stream(s);
}
