/*
 * Turns sun and moon events, value windows and the predicted curve into report rows, text and
 * picture files. Event rows and windows are rounded to the minute and go into a Report; the
 * picture functions then read that Report together with the curve, so the rows and windows must be
 * made first. Instants are UTC seconds throughout, and the report's OutputClock decides where days
 * begin and what local times show. No state is kept between calls, and finished bytes leave
 * through the caller's writer.
 */
#include "tools/veltide/sky_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/file_system.h"
#include "forecast/output_clock.h"
#include "graphs/graph_geometry.h"
#include "graphs/month_calendar.h"
#include "graphs/png_graph.h"
#include "graphs/prediction_graph.h"
#include "graphs/svg_graph.h"
#include "sky/sun_moon_events.h"
#include "tools/veltide/veltide_options.h"

namespace {

// Rounds to the nearest minute, halves upward: 89 s gives 60 and 90 s gives 120. Using floor
// instead of a plain cast keeps the same rule before 1970, where a cast would round toward zero.
std::int64_t to_minute(double utc_seconds) {
  return static_cast<std::int64_t>(std::floor(utc_seconds / 60 + 0.5)) * 60;
}

std::string sky_event_word(SkyEventKind kind) {
  switch (kind) {
    case SkyEventKind::civil_dawn:
      return "civil dawn";
    case SkyEventKind::sunrise:
      return "sunrise";
    case SkyEventKind::sunset:
      return "sunset";
    case SkyEventKind::civil_dusk:
      return "civil dusk";
    case SkyEventKind::moonrise:
      return "moonrise";
    case SkyEventKind::moonset:
      return "moonset";
    case SkyEventKind::new_moon:
      return "new moon";
    case SkyEventKind::first_quarter:
      return "first quarter";
    case SkyEventKind::full_moon:
      return "full moon";
    case SkyEventKind::last_quarter:
      return "last quarter";
  }
  // Reached only for a value outside the cases above. An empty kind marks a value row in
  // ReportRow, so a new event kind needs its own case here.
  return "";
}

// 00:00 of the clock's day after the one holding `utc_seconds`.
std::int64_t next_midnight(const OutputClock& clock, std::int64_t utc_seconds) {
  const ClockReading r = read_clock(clock, utc_seconds);
  // The date comes from the clock's own reading, so the result is dereferenced without a check.
  const std::int64_t days = *days_since_1970(r.year, r.month, r.day);
  // Steps the clock's date, not the instant: adding 86400 to `utc_seconds` would miss midnight on
  // a day of 23 or 25 hours, when the offset changes.
  return instant_of_clock_time(clock, (days + 1) * 86400);
}

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

StationClock station_clock_of(const OutputClock& clock) {
  StationClock c;
  c.name = clock.description;
  c.utc_offset_seconds = clock.offset_seconds;
  // Both functions capture the clock by value, so they stay usable after the caller's clock is
  // gone. The floor picks the whole second already begun, also for negative times.
  c.offset_at = [clock](double utc_seconds) {
    return static_cast<double>(
        read_clock(clock, static_cast<std::int64_t>(std::floor(utc_seconds))).offset_seconds);
  };
  c.abbreviation_at = [clock](double utc_seconds) {
    return read_clock(clock, static_cast<std::int64_t>(std::floor(utc_seconds))).abbreviation;
  };
  return c;
}

std::vector<ReportRow> sky_rows(const Observer& observer, const OutputClock& clock,
                                std::int64_t from_utc, std::int64_t to_utc, bool twilight) {
  std::vector<ReportRow> rows;
  // The civil events are in this list even without `twilight`; they are left out of the rows below
  // but still reach the day summaries.
  const std::vector<SkyEvent> events =
      sky_events(observer, static_cast<double>(from_utc), static_cast<double>(to_utc));
  for (const SkyEvent& e : events) {
    const bool civil = e.kind == SkyEventKind::civil_dawn || e.kind == SkyEventKind::civil_dusk;
    if (civil && !twilight) continue;
    rows.push_back({to_minute(e.utc_seconds), sky_event_word(e.kind), 0.0, std::nullopt, false});
  }
  // The days of the clock that lack some of them, said as sky_day says them: an all-day
  // note at the day's 00:00.
  for (std::int64_t day = from_utc; day < to_utc;) {
    const std::int64_t next = std::min(next_midnight(clock, day), to_utc);
    std::vector<SkyEvent> in_day;
    // Sorts by the unrounded time into a half-open day, so an event exactly at midnight belongs to
    // the new day alone, and rounding to the minute cannot move an event into another day's
    // summary.
    for (const SkyEvent& e : events)
      if (e.utc_seconds >= static_cast<double>(day) && e.utc_seconds < static_cast<double>(next))
        in_day.push_back(e);
    const SkyDay sky = sky_day_of_events(observer, std::move(in_day), static_cast<double>(day),
                                         static_cast<double>(next));
    // The last `true` sets `all_day`. The notes are appended after all the events, so the returned
    // rows are not in time order as a whole.
    const auto note = [&](bool said, const char* words) {
      if (said) rows.push_back({day, words, 0.0, std::nullopt, false, true});
    };
    note(sky.sun_up_all_day, "sun up all day");
    note(sky.sun_down_all_day, "sun down all day");
    note(twilight && sky.twilight_all_night, "twilight all night");
    note(twilight && sky.dark_all_day, "dark all day");
    note(sky.moon_up_all_day, "moon up all day");
    note(sky.moon_down_all_day, "moon down all day");
    note(sky.no_moonrise, "no moonrise");
    note(sky.no_moonset, "no moonset");
    day = next;
  }
  return rows;
}

// The window search runs in hours from `from_utc`, so turning points, daylight and the minimum
// length are converted on the way in and the edges on the way out. A turning point 5400 s after
// the start becomes 1.5. `options.window_condition` must be set, since it is dereferenced
// unchecked.
std::vector<ReportWindow> report_windows(const std::function<CurveSample(double utc)>& shown_at,
                                         const std::vector<double>& turning_utc,
                                         std::int64_t from_utc, std::int64_t to_utc,
                                         const SkyOptions& options,
                                         const std::optional<Observer>& observer) {
  const double from = static_cast<double>(from_utc);
  const ValueFunction value_at = [&](double hours) { return shown_at(from + hours * 3600.0); };
  std::vector<double> turns;
  for (double t : turning_utc) turns.push_back((t - from) / 3600.0);
  std::vector<HourSpan> lit_spans;
  if (options.daylight_only && observer) {
    for (const TimeSpan& s :
         daylight_spans(*observer, from, static_cast<double>(to_utc), options.twilight)) {
      lit_spans.push_back({(s.start_utc - from) / 3600.0, (s.end_utc - from) / 3600.0});
    }
  }
  const WindowRule rule{*options.window_condition, options.window_threshold,
                        static_cast<double>(options.minimum_seconds) / 3600.0};
  std::vector<ReportWindow> windows;
  // A null pointer means daylight does not matter, while a pointer to an empty list means there is
  // none. The latter is also what is passed when daylight is asked for without an observer.
  for (const ValueWindow& w :
       find_value_windows(value_at, turns, 0, static_cast<double>(to_utc - from_utc) / 3600.0, rule,
                          options.daylight_only ? &lit_spans : nullptr)) {
    // To the minute, as the highs and lows are given; a clipped edge is the interval's own.
    const std::int64_t start =
        w.clipped_start ? from_utc : to_minute(from + w.start_hours * 3600.0);
    // With `from_utc` on a whole minute, an edge 5430 s later lies at 90.5 minutes and is given as
    // 91. A clipped edge takes the integer bound directly, so it stays exact even when that bound
    // is not on a minute.
    const std::int64_t end = w.clipped_end ? to_utc : to_minute(from + w.end_hours * 3600.0);
    windows.push_back({start, end, w.clipped_start, w.clipped_end,
                       w.daylight_start ? (options.twilight ? "civil dawn" : "sunrise") : "",
                       w.daylight_end ? (options.twilight ? "civil dusk" : "sunset") : ""});
  }
  return windows;
}

// Needs `window_condition` to be set. The clauses follow a fixed order: condition, threshold with
// unit, daylight, minimum length.
std::string window_rule_words(const SkyOptions& o, bool current, const std::string& symbol) {
  std::string words;
  switch (*o.window_condition) {
    case WindowCondition::above:
      words = std::string(current ? "current" : "height") + " above ";
      break;
    case WindowCondition::below:
      words = std::string(current ? "current" : "height") + " below ";
      break;
    case WindowCondition::speed_under:
      words = "speed under ";
      break;
  }
  words += two_decimals(o.window_threshold) + " " + symbol;
  if (o.daylight_only) words += o.twilight ? ", from civil dawn to dusk" : ", in daylight";
  if (o.minimum_seconds > 0) {
    char text[32];
    // A minimum of 5400 s reads "1h30m"; seconds beyond the last whole minute are dropped.
    std::snprintf(text, sizeof text, ", at least %lldh%02lldm",
                  static_cast<long long>(o.minimum_seconds / 3600),
                  static_cast<long long>(o.minimum_seconds % 3600 / 60));
    words += text;
  }
  return words;
}

namespace {

// A current station's datum is empty, so its title states the sign convention instead.
std::string picture_title(const Report& report) {
  return report.station_name + " \u2014 " +
         (report.current ? std::string("current, flood positive") : report.datum);
}

}  // namespace

void write_pictures(const SkyOptions& o, const Report& report, const CurveSource& curve,
                    std::int64_t from_utc, std::int64_t to_utc,
                    const std::optional<Observer>& observer, const NamedFileWriter& write_file) {
  // Leaves before the length check, so a long run without graphs is not refused.
  if (!o.graphs()) return;
  // The 7200 s beyond 62 times 86400 leave room for clock days lengthened by an offset change. The
  // check comes before any file is written.
  if (to_utc - from_utc > static_cast<std::int64_t>(longest_graph_days) * 86400 + 7200)
    throw UsageError("--svg and --png draw at most 62 days");
  GraphRequest r;
  r.title = picture_title(report);
  r.credit = credit_words(report);
  r.units = report.unit_symbol;
  r.current = report.current;
  r.clock = station_clock_of(report.clock);
  r.start_utc = static_cast<double>(from_utc);
  r.end_utc = static_cast<double>(to_utc);
  r.observer = observer;
  r.civil_twilight = o.twilight;
  if (o.window_condition) {
    r.thresholds.push_back(o.window_threshold);
    // Current values are signed, flood positive, so a speed limit of 0.5 needs a line at 0.5 and
    // another at -0.5.
    if (*o.window_condition == WindowCondition::speed_under)
      r.thresholds.push_back(-o.window_threshold);
  }
  for (const ReportWindow& w : report.windows)
    r.windows.push_back({static_cast<double>(w.start_utc), static_cast<double>(w.end_utc)});
  r.window_words = report.window_rule;
  r.width_px = o.width_px;
  r.height_px = o.height_px;
  // Both pictures are drawn from this one geometry, so they show the same graph. The SVG goes out
  // first and has already been written if the PNG then fails.
  const GraphGeometry geometry = graph_geometry(graph_input(curve, r));
  if (o.svg) write_file(*o.svg, svg_document(geometry));
  if (o.png) {
    std::string png, error;
    if (!png_graph(geometry, png, error)) throw std::runtime_error("the PNG: " + error);
    write_file(*o.png, png);
  }
}

// `o.html` must be set. The windows are a separate argument because the calendar covers whole
// months, which can reach beyond the report's interval; `report` supplies the title, credit, units
// and clock.
void write_calendar(const SkyOptions& o, const Report& report, const CurveSource& curve, int year,
                    int month, int month_count, const std::optional<Observer>& observer,
                    const std::vector<ReportWindow>& windows, const NamedFileWriter& write_file) {
  MonthCalendarRequest r;
  r.title = picture_title(report);
  r.credit = credit_words(report);
  r.units = report.unit_symbol;
  r.current = report.current;
  r.clock = station_clock_of(report.clock);
  r.observer = observer;
  r.year = year;
  r.month = month;
  r.month_count = month_count;
  r.paper = o.paper;
  r.twilight = o.twilight;
  for (const ReportWindow& w : windows)
    r.windows.push_back({static_cast<double>(w.start_utc), static_cast<double>(w.end_utc)});
  // Built from the options, not taken from `report.window_rule`, so the words depend only on the
  // condition being set.
  if (o.window_condition) r.window_words = window_rule_words(o, report.current, report.unit_symbol);
  write_file(*o.html, month_calendar_html(curve, r));
}
