/*
 * Builds one HTML page holding a printable calendar for each month asked for, with a box per day
 * listing its highs and lows or currents, windows and sky events above a small SVG graph.
 * month_calendar_html works through a month twice: it first gathers all the day boxes, then writes
 * them, because the type size depends on the fullest box. All the small graphs share one value
 * range, taken from the curve's events, so that days can be compared. Days run between midnights
 * of the request's clock, and calendar_start_utc and calendar_end_utc give the span the curve's
 * events must cover to fill the boxes.
 */
#include "graphs/month_calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "graphs/graph_geometry.h"
#include "graphs/graph_style.h"
#include "graphs/prediction_graph.h"
#include "graphs/svg_graph.h"
#include "sky/sun_moon_events.h"

int days_in_month(int year, int month) {
  using namespace std::chrono;
  // The calendar library resolves the month's last day, leap years included: 2024 and 2 give 29.
  // The month must be 1 to 12.
  const year_month_day_last last{std::chrono::year{year} /
                                 std::chrono::month{static_cast<unsigned>(month)} /
                                 std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

namespace {

// The page's style: a month's boxes sized in millimetres so that its weeks fit a printed page
// of Letter (the shorter) and so of A4 with 10 mm margins; on the screen the same layout,
// centred. A box's height is fixed, its small graph at its foot, so that the graphs of a row
// line up whatever each box holds.
std::string style_sheet(CalendarPaper paper) {
  // With neither paper chosen no size is written, so the page rule sets the margin alone and the
  // paper is left to the printing side.
  std::string page_size = paper == CalendarPaper::a4       ? "size: A4 portrait; "
                          : paper == CalendarPaper::letter ? "size: letter portrait; "
                                                           : "";
  return "<style>\n"
         "@page { " +
         page_size +
         "margin: 10mm; }\n"
         "html { background: #ffffff; }\n"
         "body { margin: 0; font-family: 'DejaVu Sans', Verdana, sans-serif; color: #1a1a1a; }\n"
         "section.month { width: 190mm; margin: 0 auto 12mm auto; }\n"
         "section.month h1 { font-size: 13pt; margin: 0 0 1mm 0; }\n"
         "section.month p.station { font-size: 8pt; margin: 0 0 0.5mm 0; }\n"
         "section.month p.key { font-size: 6.5pt; margin: 0 0 1.5mm 0; color: #333333; }\n"
         "section.month p.credit { font-size: 7pt; margin: 1mm 0 0 0; }\n"
         "table.calendar { width: 190mm; border-collapse: collapse; table-layout: fixed; }\n"
         "table.calendar th { font-size: 7pt; font-weight: bold; padding: 0.5mm; }\n"
         "td.day, td.blank { vertical-align: top; border: 0.6mm solid #2f5f8f; padding: 0;"
         " overflow: hidden; }\n"
         "td.day { background: #f3f7fb; }\n"
         "td.blank { background: #e4e4e4; }\n"
         "div.box { position: relative; overflow: hidden; padding: 0.6mm 0.8mm 0 0.8mm; }\n"
         "div.date { font-size: 8pt; font-weight: bold; line-height: 1.2; }\n"
         "ul { list-style: none; margin: 0; padding: 0; line-height: 1.2; white-space: nowrap; }\n"
         "li.high, li.flood { color: #a02a1e; }\n"
         "li.low, li.ebb { color: #23682b; }\n"
         "li.slack { color: #5d3a8f; }\n"
         "li.window { color: #8a5a00; }\n"
         "ul.sky { color: #333333; }\n"
         "svg.day-graph { display: block; position: absolute; left: 0.8mm; right: 0.8mm;"
         " bottom: 0.6mm; width: calc(100% - 1.6mm); height: 8mm; }\n"
         "@media print { section.month { break-after: page; break-inside: avoid;"
         " margin-bottom: 0; } section.month:last-child { break-after: auto; } }\n"
         "</style>\n";
}

// Sunday is column 0; the blank cells before the 1st count up to first.weekday on the same
// footing.
const char* weekday_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// An event of the curve with its kind as a word. The word points at a string literal, so copies
// need no ownership, and it doubles as the list item's CSS class.
struct DayExtreme {
  double utc;
  double value;
  const char* kind;  // "high", "low", "flood", "ebb", "slack"
};

// The words that start a sky line in a box; a value outside the enum gives an empty string.
std::string event_words(SkyEventKind kind) {
  switch (kind) {
    case SkyEventKind::civil_dawn:
      return "Dawn";
    case SkyEventKind::sunrise:
      return "Sunrise";
    case SkyEventKind::sunset:
      return "Sunset";
    case SkyEventKind::civil_dusk:
      return "Dusk";
    case SkyEventKind::moonrise:
      return "Moonrise";
    case SkyEventKind::moonset:
      return "Moonset";
    case SkyEventKind::new_moon:
      return "New moon";
    case SkyEventKind::first_quarter:
      return "First quarter";
    case SkyEventKind::full_moon:
      return "Full moon";
    case SkyEventKind::last_quarter:
      return "Last quarter";
  }
  return {};
}

// Coordinates are written to a tenth of a viewBox unit, which keeps the 97 points of each day's
// curve short.
std::string num(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

// The small graph of a day: the curve on the month's value range, the night shaded, zero.
std::string day_graph(const CurveSource& curve, double day_start,
                      const std::vector<TimeSpan>& twilights, const std::vector<TimeSpan>& nights,
                      const std::vector<TimeSpan>& windows, double low, double high) {
  const double w = 150, h = 40;
  // The viewBox is 150 by 40 units for 24 hours, so 12 hours after day_start lies at x = 75.
  const auto x = [&](double utc) { return (utc - day_start) / 86400.0 * w; };
  // SVG's y grows downward, hence the subtraction: low falls at 40 and high at 0. The range must
  // not be empty, which the caller's added room ensures.
  const auto y = [&](double v) { return h - (v - low) / (high - low) * h; };
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"day-graph\" viewBox=\"0 0 150 40\" "
      "preserveAspectRatio=\"none\" role=\"img\">";
  const auto bands = [&](const std::vector<TimeSpan>& spans, const char* css_class,
                         const Rgb& colour, const std::string& extra) {
    for (const auto& n : spans) {
      // Spans are cut to the 24 hours drawn. The windows arrive for the whole calendar, so those
      // of other days come out with b <= a and are skipped.
      const double a = std::max(n.start_utc, day_start),
                   b = std::min(n.end_utc, day_start + 86400.0);
      if (b <= a) continue;
      s += std::string("<rect class=\"") + css_class + "\" x=\"" + num(x(a)) +
           "\" y=\"0\" width=\"" + num(x(b) - x(a)) + "\" height=\"40\" fill=\"" +
           css_colour(colour) + "\"" + extra + "/>";
    }
  };
  // SVG paints in document order: the darker night goes over the twilight, the translucent windows
  // over both, and the zero line and curve stay on top.
  bands(twilights, "twilight", graph_style::twilight, "");
  bands(nights, "night", graph_style::night, "");
  bands(windows, "window", graph_style::window,
        " fill-opacity=\"" + num(graph_style::window_opacity) + "\"");
  if (low < 0 && high > 0) {
    s += "<line class=\"zero\" x1=\"0\" x2=\"150\" y1=\"" + num(y(0)) + "\" y2=\"" + num(y(0)) +
         "\" stroke=\"#777777\" stroke-width=\"0.6\"/>";
  }
  s += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + css_colour(graph_style::curve) +
       "\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\" points=\"";
  // Steps of 900 s over 24 hours make 96 intervals; the 97th point, at the far edge, takes the
  // curve right across the graph.
  for (int i = 0; i <= 96; ++i) {
    const double utc = day_start + i * 900.0;
    const double v = curve.value_at(utc);
    if (i) s += ' ';
    s += num(x(utc)) + "," + num(y(v));
  }
  s += "\"/></svg>";
  return s;
}

}  // namespace

// The first instant of the calendar: the clock's midnight on the 1st of the first month.
double calendar_start_utc(const MonthCalendarRequest& r) {
  return utc_of_clock_midnight(r.clock, r.year, r.month, 1);
}

// The end is exclusive: the clock's midnight on the 1st of the month after the last. Counting
// months from 0 carries the year: month 11 of 2024 with a count of 3 gives (10 + 3) / 12 = 1 year
// on and 13 % 12 + 1 = 2, so 1 February 2025.
double calendar_end_utc(const MonthCalendarRequest& r) {
  const int end_year = r.year + (r.month - 1 + r.month_count) / 12;
  const int end_month = (r.month - 1 + r.month_count) % 12 + 1;
  return utc_of_clock_midnight(r.clock, end_year, end_month, 1);
}

namespace {

// A day's box: its lines of highs and lows (floods, ebbs, slacks), windows and sky, and what
// its small graph shades.
struct DayBox {
  std::string date;        // "2024-06-10"
  std::string title;       // "Mon 10 Jun"
  std::string tide_items;  // <li> elements
  std::string window_items;
  std::string sky_items;
  // Counts the items in all three lists; the largest count of the month sets the type size, so
  // whatever adds an item must also raise this.
  int lines = 0;
  std::vector<TimeSpan> twilights, nights;
};

// "05:10–07:30", an edge outside the day written as the day's own 00:00 or 24:00.
std::string span_words(const StationClock& clock, double a, double b, double day_start,
                       double day_end) {
  // A window from 22:00 to 02:00 reads 22:00–24:00 in the first day's box and 00:00–02:00 in the
  // next. Writing 24:00 avoids an end that seems to come before its start.
  const std::string from = a <= day_start ? "00:00" : hour_minute_text(clock_time(clock, a));
  const std::string to = b >= day_end ? "24:00" : hour_minute_text(clock_time(clock, b));
  return from + "\u2013" + to;
}

}  // namespace

std::string month_calendar_html(const CurveSource& curve, const MonthCalendarRequest& r) {
  std::vector<DayExtreme> extremes;
  for (const auto& e : curve.events) {
    const char* kind = e.kind == CurveEventKind::high    ? "high"
                       : e.kind == CurveEventKind::low   ? "low"
                       : e.kind == CurveEventKind::flood ? "flood"
                       : e.kind == CurveEventKind::ebb   ? "ebb"
                                                         : "slack";
    extremes.push_back({e.utc_seconds, e.value, kind});
  }
  // The value range of the small graphs: the months' extremes, and zero.
  double low = 0, high = 0;
  for (const auto& e : extremes) {
    low = std::min(low, e.value);
    high = std::max(high, e.value);
  }
  // The room is 8% of the range at both ends: -1 to 9 becomes -1.8 to 9.8. The tiny constant keeps
  // the range above zero when there are no events, as day_graph divides by it.
  const double room = 0.08 * (high - low) + 1e-9;
  low -= room;
  high += room;

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      xml_escaped(r.title) + "</title>\n" + style_sheet(r.paper) + "</head>\n<body>\n";
  for (int k = 0; k < r.month_count; ++k) {
    // The same carry as in calendar_end_utc: starting in month 12, k = 1 gives the next year's
    // month 1.
    const int year = r.year + (r.month - 1 + k) / 12;
    const int month = (r.month - 1 + k) % 12 + 1;
    const int days = days_in_month(year, month);
    const double month_start = utc_of_clock_midnight(r.clock, year, month, 1);
    // Noon stands for the date, since a clock change of an hour or so cannot move it to a
    // neighbouring day.
    const ClockTime first = clock_time(r.clock, month_start + 43200.0);

    std::vector<DayBox> boxes;
    // These start afresh each month, so that the key explains what this month's boxes hold.
    bool any_twilight_span = false, any_window = false;
    for (int d = 1; d <= days; ++d) {
      DayBox box;
      const double day_start = utc_of_clock_midnight(r.clock, year, month, d);
      // The next midnight is asked of the clock instead of adding 24 hours, since a day with a
      // clock change is shorter or longer. The last day ends on the 1st of the next month; for
      // December, month / 12 adds the year and month % 12 + 1 gives 1.
      const double day_end =
          d < days ? utc_of_clock_midnight(r.clock, year, month, d + 1)
                   : utc_of_clock_midnight(r.clock, year + month / 12, month % 12 + 1, 1);
      const ClockTime noon = clock_time(r.clock, day_start + 43200.0);
      box.date = date_text(noon);
      box.title = short_date_text(noon);
      for (const auto& e : extremes) {
        // The half-open test puts an event at exactly midnight in the later day alone, never in
        // two boxes.
        if (e.utc < day_start || e.utc >= day_end) continue;
        const std::string letter = std::string(e.kind) == "high"    ? "H"
                                   : std::string(e.kind) == "low"   ? "L"
                                   : std::string(e.kind) == "flood" ? "F"
                                   : std::string(e.kind) == "ebb"   ? "E"
                                                                    : "S";
        box.tide_items += std::string("<li class=\"") + e.kind + "\">" + letter + " " +
                          hour_minute_text(clock_time(r.clock, e.utc));
        // A slack is listed by its time alone.
        if (std::string(e.kind) != "slack")
          box.tide_items += " " + value_text(e.value) + " " + xml_escaped(r.units);
        box.tide_items += "</li>";
        ++box.lines;
      }
      for (const auto& w : r.windows) {
        // A window that crosses midnight passes this test on both days and is listed in both
        // boxes, cut to each by span_words.
        if (w.end_utc <= day_start || w.start_utc >= day_end) continue;
        box.window_items += "<li class=\"window\">W " +
                            span_words(r.clock, w.start_utc, w.end_utc, day_start, day_end) +
                            "</li>";
        ++box.lines;
        any_window = true;
      }
      if (r.observer) {
        const SkyDay sky = sky_day(*r.observer, day_start, day_end);
        // Finds the first event of a kind in the day, or nothing when the day has none.
        const auto at = [&](SkyEventKind kind) -> std::optional<double> {
          for (const auto& e : sky.events)
            if (e.kind == kind) return e.utc_seconds;
          return std::nullopt;
        };
        const auto line = [&](const std::string& words) {
          box.sky_items += "<li>" + words + "</li>";
          ++box.lines;
        };
        // Civil dawn and dusk (with --twilight) on one line when the day holds one of each,
        // dawn first (as it does but near the poles).
        const auto pair_line = [&](SkyEventKind rise, SkyEventKind set, const char* pair_words,
                                   bool& paired) {
          const auto a = at(rise), b = at(set);
          // One line is used just when the day holds a single dawn and a single dusk, in that
          // order. Otherwise the events fall through to separate lines below, so that none is
          // lost.
          if (a && b && *a < *b &&
              std::count_if(sky.events.begin(), sky.events.end(), [&](const SkyEvent& e) {
                return e.kind == rise || e.kind == set;
              }) == 2) {
            line(std::string(pair_words) + " " + span_words(r.clock, *a, *b, day_start, day_end));
            // This is set and never cleared here, so one paired day is enough for the month's key
            // to explain the line.
            paired = true;
            return true;
          }
          return false;
        };
        const bool twilight_paired =
            r.twilight && pair_line(SkyEventKind::civil_dawn, SkyEventKind::civil_dusk, "Twilight",
                                    any_twilight_span);
        for (const auto& e : sky.events) {
          const bool civil =
              e.kind == SkyEventKind::civil_dawn || e.kind == SkyEventKind::civil_dusk;
          // Dawn and dusk are passed over when twilight was not asked for, or when the paired line
          // already gives them.
          if (civil && (!r.twilight || twilight_paired)) continue;
          line(event_words(e.kind) + " " + hour_minute_text(clock_time(r.clock, e.utc_seconds)));
        }
        if (sky.sun_up_all_day) line("Sun up all day");
        if (sky.sun_down_all_day) line("Sun down all day");
        if (r.twilight && sky.twilight_all_night) line("Twilight all night");
        if (r.twilight && sky.dark_all_day) line("Dark all day");
        if (sky.moon_up_all_day) line("Moon up all day");
        if (sky.moon_down_all_day) line("Moon down all day");
        if (sky.no_moonrise) line("No moonrise");
        if (sky.no_moonset) line("No moonset");
        // The last argument chooses the night's edges: dusk to dawn when twilight is asked for,
        // else sunset to sunrise.
        box.nights = night_spans(*r.observer, day_start, day_end, r.twilight);
        if (r.twilight) {
          // Twilight is what remains of the sunset-to-sunrise spans once the dark ones are taken
          // out. With the sun down 20:00–24:00 and dark 20:40–24:00, 20:00–20:40 is kept and
          // `from` moves to 24:00, leaving nothing after. The dark spans must be in time order, as
          // `from` moves only forward.
          for (const auto& n : night_spans(*r.observer, day_start, day_end, false)) {
            double from = n.start_utc;
            for (const auto& dark : box.nights) {
              if (dark.end_utc <= from || dark.start_utc >= n.end_utc) continue;
              if (dark.start_utc > from) box.twilights.push_back({from, dark.start_utc});
              from = std::max(from, dark.end_utc);
            }
            // The part after the last dark span, such as dawn to sunrise; with no dark span at
            // all, the whole night counts as twilight.
            if (n.end_utc > from) box.twilights.push_back({from, n.end_utc});
          }
        }
      }
      boxes.push_back(std::move(box));
    }

    // The boxes' size: the month's weeks share 222 mm of the page (37 mm each for six weeks,
    // at most 44 mm); the lines' type as large as lets the fullest box of the month hold all
    // its lines above its graph (at most 6.2 pt).
    const int weeks = (first.weekday + days + 6) / 7;
    // The week count rounds up: 30 days starting on a Saturday give (6 + 30 + 6) / 7 = 6 rows, so
    // boxes of 37 - 0.6 = 36.4 mm. Five rows would allow 44.4 mm and are held to 44.
    const double box_mm = std::min(44.0, 222.0 / weeks) - 0.6;  // less a border
    // Starting at 1 keeps the division for the type size valid in a month whose boxes have no
    // lines.
    int most_lines = 1;
    for (const auto& b : boxes) most_lines = std::max(most_lines, b.lines);
    const double lines_mm = box_mm - 0.6 - 3.6 - 9.0;  // less the padding, the date, the graph
    const double pt_per_mm = 72.0 / 25.4;
    // The 1.2 must match the lists' line-height in style_sheet. A 36.4 mm box leaves 23.2 mm, or
    // about 65.8 pt; ten lines need 12 times the type size, giving 5.48. It is cut to 5.4, not
    // rounded, so that the lines never outgrow their room.
    const double type_pt =
        std::min(6.2, std::floor(lines_mm * pt_per_mm / (1.2 * most_lines) * 10.0) / 10.0);

    char month_id[16];
    std::snprintf(month_id, sizeof month_id, "%04d-%02d", year % 10000, month % 100);
    html += "<section class=\"month\" data-month=\"" + std::string(month_id) + "\">\n<h1>" +
            xml_escaped(r.title) + " \u2014 " + month_name(month) + " " + std::to_string(year) +
            "</h1>\n<p class=\"station\">Times " +
            xml_escaped(clock_caption(r.clock, month_start, month_start + days * 86400.0)) + ", " +
            (r.current ? "speeds" : "heights") + " in " + xml_escaped(r.units) + "</p>\n";
    // What the letters and lines of the boxes mean: only what this month's boxes hold.
    std::string key =
        r.current ? "F strongest flood, E strongest ebb, S slack" : "H high water, L low water";
    if (any_window)
      key += "; W window" + (r.window_words.empty() ? std::string() : ": " + r.window_words);
    if (any_twilight_span) key += "; Twilight civil dawn\u2013dusk";
    if (r.observer)
      key += r.twilight ? "; shaded: night (dusk to dawn), civil twilight lighter"
                        : "; shaded: night (sunset to sunrise)";
    if (any_window) key += ", windows amber";
    // The key is escaped once, here, so window_words must go into it unescaped.
    html += "<p class=\"key\">" + xml_escaped(key) + "</p>\n";
    char style[96];
    // Blank and day boxes get this same fixed height, which keeps the rows even.
    std::snprintf(style, sizeof style, " style=\"height: %.1fmm\"", box_mm);
    char list_style[64];
    std::snprintf(list_style, sizeof list_style, " style=\"font-size: %.1fpt\"", type_pt);
    html += "<table class=\"calendar\">\n<tr>";
    for (const char* name : weekday_names) html += std::string("<th>") + name + "</th>";
    html += "</tr>\n<tr>";
    int column = 0;
    for (; column < first.weekday; ++column)
      html += "<td class=\"blank\"><div class=\"box\"" + std::string(style) + "></div></td>";
    for (int d = 1; d <= days; ++d) {
      // The row is broken before a cell is added, not after, so a month ending on a Saturday opens
      // no empty row.
      if (column == 7) {
        html += "</tr>\n<tr>";
        column = 0;
      }
      const DayBox& box = boxes[static_cast<std::size_t>(d - 1)];
      const double day_start = utc_of_clock_midnight(r.clock, year, month, d);
      // The item lists are finished markup with their units already escaped; escaping them again
      // would show the tags as text.
      html += "<td class=\"day\" data-date=\"" + box.date + "\"><div class=\"box\"" + style +
              ">\n<div class=\"date\">" + box.title + "</div>\n<ul class=\"tides\"" + list_style +
              ">" + box.tide_items + "</ul>\n";
      if (!box.window_items.empty())
        html +=
            "<ul class=\"windows\"" + std::string(list_style) + ">" + box.window_items + "</ul>\n";
      if (r.observer)
        html += "<ul class=\"sky\"" + std::string(list_style) + ">" + box.sky_items + "</ul>\n";
      html += day_graph(curve, day_start, box.twilights, box.nights, r.windows, low, high) +
              "\n</div></td>";
      ++column;
    }
    // Fills the last row to seven cells; column is already 7 when the month ends on a Saturday,
    // and nothing is added.
    for (; column < 7; ++column)
      html += "<td class=\"blank\"><div class=\"box\"" + std::string(style) + "></div></td>";
    html += "</tr>\n</table>\n";
    if (!r.credit.empty()) html += "<p class=\"credit\">" + xml_escaped(r.credit) + "</p>\n";
    html += "</section>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}
