/*
 * Reads a CSV text into UTC readings in time order. The header is settled first: time columns,
 * zone, value columns, then units, since the value search leaves out the time columns and the
 * units may come from the value column's header. Each non-blank row then becomes a reading, counts
 * as missing or is refused with its line number, while trouble that spoils the whole record throws
 * ReadingsError. Rows keep the file's order until the loop ends, because a repeated
 * daylight-saving hour is placed by the row accepted before it; only then are they sorted, freed
 * of repeated instants and measured for step and gaps.
 */
#include "analysis/readings_csv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/reading_time.h"

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return std::string(text);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The fields of one line: split at commas, each trimmed, a field in double quotes taken
// without them ("" inside is one quotation mark).
std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a comma is ordinary text. The state starts afresh with each call, so a quoted
    // field cannot run over a line end.
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(trimmed(field));
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it and is added here, even when empty: "a," gives two fields
  // and an empty line gives one.
  fields.push_back(trimmed(field));
  return fields;
}

// A header name as matched: lower case, without its parenthesised part and blanks.
struct HeaderName {
  std::string key;        // "time", "verified"
  std::string qualifier;  // what the parentheses held: "GMT", "m"
};
// Splits "Time (GMT)" into the key "time" and the qualifier "GMT". Underscores and hyphens go as
// well as blanks, so "Date_and-Time" becomes "dateandtime". Only the first parenthesised part is
// taken out; without a closing parenthesis the field stays whole and the qualifier empty.
HeaderName header_name(const std::string& field) {
  HeaderName name;
  std::string key;
  const std::size_t open = field.find('(');
  const std::size_t close = field.find(')', open == std::string::npos ? 0 : open);
  std::string outside = field;
  if (open != std::string::npos && close != std::string::npos) {
    name.qualifier = trimmed(std::string_view(field).substr(open + 1, close - open - 1));
    outside = field.substr(0, open) + field.substr(close + 1);
  }
  for (char c : outside)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '_' && c != '-')
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  name.key = key;
  return name;
}

// A caller's name passes through the same reduction as the header's fields, so "Verified (m)" and
// "verified" both find the column.
std::string given_key(const std::string& wanted) { return header_name(wanted).key; }

bool is_missing(const std::string& field) {
  const std::string f = lower(field);
  return f.empty() || f == "-" || f == "nan" || f == "na" || f == "null" || f == "n/a";
}

std::optional<double> number_of(const std::string& field) {
  double value = 0;
  const char* begin = field.data();
  const char* end = begin + field.size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over first.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole field must be used up, which refuses "1.2m", and the finite test refuses "inf",
  // which from_chars would accept.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The units a record's values are converted to, and the factor that converts them: heights
// stay in metres or feet (centimetres and millimetres become metres), currents become knots
// (the stations' current unit).
struct UnitsChoice {
  std::string units;
  double factor = 1;
};
std::optional<UnitsChoice> units_choice(const std::string& text, ReadingKind kind) {
  const std::string u = lower(trimmed(text));
  // A knot is 1852 metres an hour, so 1 m/s is about 1.944 kn and 100 cm/s comes to the same.
  constexpr double knots_per_metre_per_second = 3600.0 / 1852.0;
  if (kind == ReadingKind::height) {
    if (u == "m" || u == "metres" || u == "meters" || u == "metre" || u == "meter")
      return UnitsChoice{"m", 1};
    if (u == "ft" || u == "feet" || u == "foot") return UnitsChoice{"ft", 1};
    if (u == "cm") return UnitsChoice{"m", 0.01};
    if (u == "mm") return UnitsChoice{"m", 0.001};
    return std::nullopt;
  }
  if (u == "kn" || u == "kt" || u == "kts" || u == "knots" || u == "knot")
    return UnitsChoice{"kn", 1};
  if (u == "m/s") return UnitsChoice{"kn", knots_per_metre_per_second};
  if (u == "cm/s") return UnitsChoice{"kn", knots_per_metre_per_second / 100.0};
  return std::nullopt;
}

// The lines of the text with their numbers (1 = the first), line ends LF, CR LF or CR; a
// last line without a line end is a line.
std::vector<std::pair<int, std::string_view>> lines_of(std::string_view text) {
  // A UTF-8 byte order mark would otherwise become part of the first header name and keep it from
  // matching.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The lines are views into the caller's text, which must outlive them.
  std::vector<std::pair<int, std::string_view>> lines;
  int number = 1;
  std::size_t begin = 0;
  // The loop runs one step past the last character so that an unterminated last line is closed
  // too; the size test comes first, so text[i] is not read there.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      // Empty lines within the text are kept, so the numbers agree with the file. Only the empty
      // stretch after a final line end is left out: "a\n" is one line.
      if (i < text.size() || i > begin) lines.emplace_back(number, text.substr(begin, i - begin));
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      begin = i + 1;
      ++number;
    }
  }
  return lines;
}

// The first match wins when two header names reduce to the same key; -1 means there is none.
int column_of(const std::vector<HeaderName>& header, const std::string& key) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i].key == key) return static_cast<int>(i);
  return -1;
}

std::string header_list(const std::vector<std::string>& raw, const std::vector<int>& columns) {
  std::string list;
  for (int c : columns) list += (list.empty() ? "" : ", ") + raw[static_cast<std::size_t>(c)];
  return list;
}

struct Row {
  int line;
  Reading reading;
};

// An offset as the report shows it: "+05:30", "-05:00".
std::string offset_words(int seconds) {
  // Working on the magnitude keeps the sign out of the division and remainder: -19800 gives 5
  // hours and 30 minutes, shown as "-05:30".
  const int magnitude = seconds < 0 ? -seconds : seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                magnitude / 60 % 60);
  return text;
}

}  // namespace

std::optional<int> zone_offset_seconds(const std::string& zone) {
  const std::string z = lower(trimmed(zone));
  if (z == "utc" || z == "gmt" || z == "z" || z == "ut") return 0;
  // "UTC+5" loses its prefix and reads as "+5", 18000 seconds. The bare names were answered above,
  // so something must follow the prefix here.
  for (const std::string prefix : {"utc", "gmt"})
    if (z.starts_with(prefix)) return read_offset_seconds(z.substr(prefix.size()));
  return read_offset_seconds(z);
}

ReadingRecord read_readings_csv(const std::string& text, const ReadingsOptions& options) {
  const auto lines = lines_of(text);
  std::size_t first = 0;
  while (first < lines.size() && trimmed(lines[first].second).empty()) ++first;
  if (first == lines.size()) throw ReadingsError("the file is empty: no header line");
  const std::vector<std::string> raw_header = fields_of(lines[first].second);
  std::vector<HeaderName> header;
  for (const auto& field : raw_header) header.push_back(header_name(field));

  // The time: date and time columns, or one date-time column, by name; else the first
  // column.
  int date_column = column_of(header, "date");
  int time_column = column_of(header, "time");
  // Separate columns are used only when both names are present; a lone "date" or "time" column is
  // searched for below as one holding the full date-time.
  bool split_date_time = date_column >= 0 && time_column >= 0;
  if (!split_date_time) {
    time_column = -1;
    // The order is a preference, with "date" last. If no name matches, the search leaves -1 and
    // column 0 is taken.
    for (const std::string key : {"datetime", "time", "timestamp", "dateandtime", "t", "date"})
      if ((time_column = column_of(header, key)) >= 0) break;
    if (time_column < 0) time_column = 0;
  }
  // The zone of times that carry none: the caller's, else the time header's ("Time (GMT)",
  // "Time (America/New_York)"): UTC or an offset, or a zone by name with its daylight
  // saving.
  std::optional<int> default_zone;
  // At most one of default_zone and zone_clock gets set: a text that reads as UTC or an offset is
  // not looked up by name.
  std::optional<ZoneClock> zone_clock;
  std::string zone_source;
  ReadingRecord record;
  auto named_zone = [&](const std::string& name) -> std::optional<ZoneClock> {
    if (!options.zone_named || name.empty()) return std::nullopt;
    return options.zone_named(name);
  };
  if (!options.zone.empty()) {
    default_zone = zone_offset_seconds(options.zone);
    if (!default_zone) zone_clock = named_zone(options.zone);
    if (!default_zone && !zone_clock)
      throw ReadingsError(
          "--zone " + options.zone +
          ": a zone is UTC, GMT or an offset such as +05:30, -0500 or -5" +
          (options.zone_named ? ", or a zone's name such as America/New_York" : ""));
  } else if (const std::string& q = header[static_cast<std::size_t>(time_column)].qualifier;
             !q.empty()) {
    // An unreadable zone in the header is not an error yet, unlike one from the caller, because
    // the rows may all carry their own offsets. zone_source keeps the header's wording for the
    // message if one does not.
    default_zone = zone_offset_seconds(q);
    if (!default_zone) zone_clock = named_zone(q);
    zone_source = raw_header[static_cast<std::size_t>(time_column)];
  }
  if (zone_clock)
    record.zone = zone_clock->name;
  else if (default_zone)
    record.zone = *default_zone == 0 ? "UTC" : offset_words(*default_zone);

  // The values: a current's speed and direction or components, by the names given or
  // found; else a height column.
  auto find_given = [&](const std::string& wanted, const char* what) {
    const int c = column_of(header, given_key(wanted));
    if (c < 0)
      throw ReadingsError(std::string(what) + " \"" + wanted +
                          "\": no such column in the header (" + trimmed(lines[first].second) +
                          ")");
    return c;
  };
  // The number of columns decides the kind of record further down: two make a current, one a
  // height. `polar` tells speed and direction from components.
  std::vector<int> value_columns;  // height; speed, direction; east, north
  bool polar = false;
  // Columns named by the caller come before any guess from the header, and speed with direction
  // comes before components, which come before a single value column.
  if (!options.speed_column.empty() || !options.direction_column.empty()) {
    if (options.speed_column.empty() || options.direction_column.empty())
      throw ReadingsError("a current by speed and direction needs both --speed and --direction");
    value_columns = {find_given(options.speed_column, "--speed"),
                     find_given(options.direction_column, "--direction")};
    polar = true;
  } else if (!options.east_column.empty() || !options.north_column.empty()) {
    if (options.east_column.empty() || options.north_column.empty())
      throw ReadingsError("a current by components needs both --east and --north");
    value_columns = {find_given(options.east_column, "--east"),
                     find_given(options.north_column, "--north")};
  } else if (!options.value_column.empty()) {
    value_columns = {find_given(options.value_column, "--column")};
  } else {
    const int speed = column_of(header, "speed");
    int direction = column_of(header, "direction");
    if (direction < 0) direction = column_of(header, "dir");
    int east = column_of(header, "east"), north = column_of(header, "north");
    // The names are replaced as a pair, so an "east" column is not combined with a "v" column.
    if (east < 0 || north < 0) east = column_of(header, "u"), north = column_of(header, "v");
    if (speed >= 0 && direction >= 0) {
      value_columns = {speed, direction};
      polar = true;
    } else if (east >= 0 && north >= 0) {
      value_columns = {east, north};
    } else {
      // With no known current names, the one column that is not a time must be the height; several
      // are refused rather than guessed between.
      std::vector<int> candidates;
      for (int c = 0; c < static_cast<int>(header.size()); ++c)
        if (c != time_column && !(split_date_time && c == date_column)) candidates.push_back(c);
      if (candidates.empty()) throw ReadingsError("the header names no value column");
      if (candidates.size() > 1)
        throw ReadingsError("the header names several value columns (" +
                            header_list(raw_header, candidates) + "): choose one with --column");
      value_columns = candidates;
    }
  }
  record.kind = value_columns.size() == 2 ? ReadingKind::current : ReadingKind::height;
  record.value_column = header_list(raw_header, value_columns);

  // Units: the caller's, else the (first) value column's parentheses.
  const std::string units_text = !options.units.empty()
                                     ? options.units
                                     : header[static_cast<std::size_t>(value_columns[0])].qualifier;
  if (units_text.empty())
    throw ReadingsError("the header does not name the units of " + record.value_column +
                        ": give them with --units (m, ft, cm, mm; kn, m/s, cm/s for currents)");
  const auto units = units_choice(units_text, record.kind);
  if (!units)
    throw ReadingsError("units \"" + units_text + "\" are none of " +
                        (record.kind == ReadingKind::height ? "m, ft, cm, mm" : "kn, m/s, cm/s"));
  record.units = units->units;

  // `needed` is the highest index read plus one: with the time in column 0 and the value in column
  // 3, a row needs 4 fields. Fields beyond that may be absent or extra, and the indexing below
  // relies on this check.
  std::size_t needed =
      static_cast<std::size_t>(std::max(time_column, split_date_time ? date_column : 0));
  for (int c : value_columns) needed = std::max(needed, static_cast<std::size_t>(c));
  ++needed;

  // The line number travels with each reading so that a clash found after sorting can still name
  // its lines.
  std::vector<Row> rows;
  for (std::size_t i = first + 1; i < lines.size(); ++i) {
    const int line = lines[i].first;
    if (trimmed(lines[i].second).empty()) continue;
    const std::vector<std::string> f = fields_of(lines[i].second);
    auto reject = [&](std::string reason) { record.rejected.push_back({line, std::move(reason)}); };
    if (f.size() < needed) {
      reject(std::to_string(f.size()) + " field(s), the header has " +
             std::to_string(header.size()));
      continue;
    }
    std::optional<ReadTime> time;
    if (split_date_time) {
      const auto day = read_date(f[static_cast<std::size_t>(date_column)]);
      time = read_time_of_day(f[static_cast<std::size_t>(time_column)]);
      if (!day || !time) {
        reject("not a date and time: \"" + f[static_cast<std::size_t>(date_column)] + "\", \"" +
               f[static_cast<std::size_t>(time_column)] + "\"");
        continue;
      }
      time->clock_seconds += *day;
    } else {
      time = read_date_time(f[static_cast<std::size_t>(time_column)]);
      if (!time) {
        reject("not a date and time: \"" + f[static_cast<std::size_t>(time_column)] + "\"");
        continue;
      }
    }
    // An offset written in the row wins over the zone of the caller or the header.
    std::optional<int> offset = time->offset_seconds ? time->offset_seconds : default_zone;
    // On a zone's clock: where the wall time falls. A time the clock skips is no instant;
    // one it shows twice is placed by the file's order: after a reading before the first
    // pass, on the first (a file in time order reaches it first); after one within the
    // first pass, on the second (the clock went back); else it cannot be told.
    double zone_instant = 0;
    bool repeated = false;
    if (!time->offset_seconds && zone_clock) {
      const std::vector<double> instants = zone_clock->instants(time->clock_seconds);
      const std::string shown = split_date_time ? f[static_cast<std::size_t>(date_column)] + " " +
                                                      f[static_cast<std::size_t>(time_column)]
                                                : f[static_cast<std::size_t>(time_column)];
      if (instants.empty()) {
        reject(shown + " is no time in " + zone_clock->name +
               ": its clock skips that hour when daylight saving begins");
        continue;
      }
      zone_instant = instants.front();
      if (instants.size() > 1) {
        // This is the last row accepted, not the last line of the file: refused and missing rows
        // do not count, and nothing has been sorted yet.
        const std::optional<double> before =
            rows.empty() ? std::nullopt : std::optional<double>(rows.back().reading.utc_seconds);
        // In New York, 01:00 on the day the clock goes back is 05:00 or 06:00 UTC. After a reading
        // at 04:54 UTC the first is taken; after 05:54, or 05:00 itself, the second. After 06:00
        // or later, or with no earlier row, the row is refused.
        if (before && *before < instants[0]) {
          zone_instant = instants[0];
        } else if (before && *before < instants[1]) {
          zone_instant = instants[1];
        } else {
          reject(shown + " is twice in " + zone_clock->name +
                 " (the hour repeated when daylight saving ends) and the rows' order does not "
                 "tell which");
          continue;
        }
        repeated = true;
      }
      // This offset mainly lets the row pass the check below, since the reading's time is taken
      // from zone_instant directly. A wall time of 01:00 at 06:00 UTC gives -18000.
      offset = static_cast<int>(std::lround(time->clock_seconds - zone_instant));
    }
    if (!offset) {
      // Every such row would be refused alike: the run stops at the first with the reason.
      throw ReadingsError("line " + std::to_string(line) + ": the time carries no zone and " +
                          (zone_source.empty()
                               ? std::string("the header names none")
                               : "the header's \"" + zone_source + "\" is not UTC or an offset" +
                                     (options.zone_named ? " nor a known zone's name" : "")) +
                          ": give --zone");
    }
    std::vector<double> values;
    bool missing = false, bad = false;
    for (int c : value_columns) {
      const std::string& field = f[static_cast<std::size_t>(c)];
      if (is_missing(field)) {
        // The remaining fields are still looked at, so a row with one missing value and one that
        // is no number is refused, not counted as missing.
        missing = true;
        continue;
      }
      const auto v = number_of(field);
      if (!v) {
        reject("not a number: \"" + field + "\" in " + raw_header[static_cast<std::size_t>(c)]);
        bad = true;
        break;
      }
      values.push_back(*v);
    }
    if (bad) continue;
    if (missing) {
      ++record.missing_values;
      continue;
    }
    Row row{line, {}};
    // The offset is seconds east, so it is subtracted: 00:06 at +05:30 is 360 - 19800 = -19440,
    // which is 18:36 UTC the day before.
    row.reading.utc_seconds =
        !time->offset_seconds && zone_clock ? zone_instant : time->clock_seconds - *offset;
    if (record.kind == ReadingKind::height) {
      row.reading.value = values[0] * units->factor;
    } else if (polar) {
      if (values[0] < 0) {
        reject("a negative speed: " + f[static_cast<std::size_t>(value_columns[0])]);
        continue;
      }
      // Direction toward which the current sets, clockwise from true north.
      const double speed = values[0] * units->factor;
      // The angle runs clockwise from north, so sine gives east and cosine north: 2 kn toward 90
      // degrees is 2 east and, but for rounding, 0 north.
      const double direction = values[1] * std::numbers::pi / 180.0;
      row.reading.value = speed * std::sin(direction);
      row.reading.north = speed * std::cos(direction);
    } else {
      row.reading.value = values[0] * units->factor;
      row.reading.north = values[1] * units->factor;
    }
    rows.push_back(row);
    // Counted only here, so a row of the repeated hour that was refused or had no value is left
    // out.
    record.repeated_hour_placed += repeated;
  }

  // This has to be asked before the sort. Equal instants next to each other do not count as out of
  // order.
  record.reordered = !std::is_sorted(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.reading.utc_seconds < b.reading.utc_seconds;
  });
  // The stable sort keeps rows of one instant in file order, so the first of a group is the
  // earliest line.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.reading.utc_seconds < b.reading.utc_seconds;
  });
  // Rows of one instant: an exact repeat of the first is dropped and counted; another value
  // for the same instant is refused, since neither can be told right.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i + 1;
    // Every later row of the group is compared with its first, which is the one kept: values 1.0,
    // 1.2 and 1.2 leave 1.0 and two refusals. The match is exact, with no tolerance.
    while (j < rows.size() && rows[j].reading.utc_seconds == rows[i].reading.utc_seconds) {
      if (rows[j].reading.value == rows[i].reading.value &&
          rows[j].reading.north == rows[i].reading.north)
        ++record.repeats_dropped;
      else
        record.rejected.push_back(
            {rows[j].line,
             "the instant of line " + std::to_string(rows[i].line) + " again, with another value"});
      ++j;
    }
    record.readings.push_back(rows[i].reading);
    i = j;
  }
  // Clashes were added after the refusals of the row loop, so the list is put back in line order.
  // A line is refused at most once, so no two entries tie.
  std::sort(record.rejected.begin(), record.rejected.end(),
            [](const RejectedRow& a, const RejectedRow& b) { return a.line < b.line; });
  if (record.readings.empty())
    throw ReadingsError("no readings in " + record.value_column +
                        (record.rejected.empty() ? "" : " (every row refused)"));

  // The sampling: the median spacing; a spacing over one and a half of it is a gap.
  if (record.readings.size() > 1) {
    std::vector<double> spacing;
    for (std::size_t i = 1; i < record.readings.size(); ++i)
      spacing.push_back(record.readings[i].utc_seconds - record.readings[i - 1].utc_seconds);
    // nth_element rearranges what it works on, so it gets a copy; the gap search needs the
    // spacings in time order to match them with readings.
    std::vector<double> sorted = spacing;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                     sorted.end());
    // For an even count this is the upper of the two middle values. It is above zero, because
    // equal instants were merged, so the division below is sound.
    record.step_seconds = sorted[sorted.size() / 2];
    // Spacing i lies between readings i and i + 1. With a step of 360, a spacing of 1080 is a gap
    // with 1080 / 360 - 1 = 2 readings missing, while 540 is exactly 1.5 steps and no gap.
    for (std::size_t i = 0; i < spacing.size(); ++i)
      if (spacing[i] > 1.5 * record.step_seconds)
        record.gaps.push_back({record.readings[i].utc_seconds, record.readings[i + 1].utc_seconds,
                               std::lround(spacing[i] / record.step_seconds) - 1});
  }
  return record;
}
