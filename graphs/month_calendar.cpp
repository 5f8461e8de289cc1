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
  const year_month_day_last last{std::chrono::year{year} /
                                 std::chrono::month{static_cast<unsigned>(month)} /
                                 std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

namespace {

// The page's style: boxes sized in millimetres so that six weeks fit a printed page of A4 or
// Letter with 10 mm margins; on the screen the same layout, centred.
std::string style_sheet(CalendarPaper paper) {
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
         "section.month p.station { font-size: 8pt; margin: 0 0 2mm 0; }\n"
         "table.calendar { width: 190mm; border-collapse: collapse; table-layout: fixed; }\n"
         "table.calendar th { font-size: 7pt; font-weight: bold; padding: 0.5mm; }\n"
         "td.day, td.blank { height: 37mm; vertical-align: top; border: 0.6mm solid #2f5f8f;"
         " padding: 0.8mm; overflow: hidden; }\n"
         "td.day { background: #f3f7fb; }\n"
         "td.blank { background: #e4e4e4; }\n"
         "div.date { font-size: 8pt; font-weight: bold; }\n"
         "ul { list-style: none; margin: 0; padding: 0; font-size: 6.2pt; line-height: 1.25; }\n"
         "li.high, li.flood { color: #a02a1e; }\n"
         "li.low, li.ebb { color: #23682b; }\n"
         "li.slack { color: #5d3a8f; }\n"
         "ul.sky { color: #333333; margin-top: 0.5mm; }\n"
         "svg.day-graph { display: block; width: 100%; height: 9mm; margin-top: 0.5mm; }\n"
         "@media print { section.month { break-after: page; margin-bottom: 0; }"
         " section.month:last-child { break-after: auto; } }\n"
         "</style>\n";
}

const char* weekday_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

struct DayExtreme {
  double utc;
  double value;
  const char* kind;  // "high", "low", "flood", "ebb", "slack"
};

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

std::string num(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

// The small graph of a day: the curve on the month's value range, the night shaded, zero.
std::string day_graph(const CurveSource& curve, double day_start,
                      const std::vector<TimeSpan>& nights, double low, double high) {
  const double w = 150, h = 40;
  const auto x = [&](double utc) { return (utc - day_start) / 86400.0 * w; };
  const auto y = [&](double v) { return h - (v - low) / (high - low) * h; };
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"day-graph\" viewBox=\"0 0 150 40\" "
      "preserveAspectRatio=\"none\" role=\"img\">";
  for (const auto& n : nights) {
    s += "<rect class=\"night\" x=\"" + num(x(n.start_utc)) + "\" y=\"0\" width=\"" +
         num(x(n.end_utc) - x(n.start_utc)) + "\" height=\"40\" fill=\"" +
         css_colour(graph_style::night) + "\"/>";
  }
  if (low < 0 && high > 0) {
    s += "<line class=\"zero\" x1=\"0\" x2=\"150\" y1=\"" + num(y(0)) + "\" y2=\"" + num(y(0)) +
         "\" stroke=\"#777777\" stroke-width=\"0.6\"/>";
  }
  s += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + css_colour(graph_style::curve) +
       "\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\" points=\"";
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

double calendar_start_utc(const MonthCalendarRequest& r) {
  return utc_of_clock_midnight(r.clock, r.year, r.month, 1);
}

double calendar_end_utc(const MonthCalendarRequest& r) {
  const int end_year = r.year + (r.month - 1 + r.month_count) / 12;
  const int end_month = (r.month - 1 + r.month_count) % 12 + 1;
  return utc_of_clock_midnight(r.clock, end_year, end_month, 1);
}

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
  const double room = 0.08 * (high - low) + 1e-9;
  low -= room;
  high += room;

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      xml_escaped(r.title) + "</title>\n" + style_sheet(r.paper) + "</head>\n<body>\n";
  for (int k = 0; k < r.month_count; ++k) {
    const int year = r.year + (r.month - 1 + k) / 12;
    const int month = (r.month - 1 + k) % 12 + 1;
    const int days = days_in_month(year, month);
    const ClockTime first =
        clock_time(r.clock, utc_of_clock_midnight(r.clock, year, month, 1) + 43200.0);
    char month_id[16];
    std::snprintf(month_id, sizeof month_id, "%04d-%02d", year % 10000, month % 100);
    html += "<section class=\"month\" data-month=\"" + std::string(month_id) + "\">\n<h1>" +
            xml_escaped(r.title) + " \u2014 " + month_name(month) + " " + std::to_string(year) +
            "</h1>\n<p class=\"station\">Times " + xml_escaped(r.clock.name) + ", " +
            (r.current ? "speeds" : "heights") + " in " + xml_escaped(r.units) + "</p>\n";
    html += "<table class=\"calendar\">\n<tr>";
    for (const char* name : weekday_names) html += std::string("<th>") + name + "</th>";
    html += "</tr>\n<tr>";
    int column = 0;
    for (; column < first.weekday; ++column) html += "<td class=\"blank\"></td>";
    for (int d = 1; d <= days; ++d) {
      if (column == 7) {
        html += "</tr>\n<tr>";
        column = 0;
      }
      const double day_start = utc_of_clock_midnight(r.clock, year, month, d);
      const double day_end = utc_of_clock_midnight(r.clock, year, month, d) + 86400.0;
      const ClockTime noon = clock_time(r.clock, day_start + 43200.0);
      html += "<td class=\"day\" data-date=\"" + date_text(noon) + "\">\n<div class=\"date\">" +
              short_date_text(noon) + "</div>\n<ul class=\"tides\">";
      for (const auto& e : extremes) {
        if (e.utc < day_start || e.utc >= day_end) continue;
        const std::string letter = std::string(e.kind) == "high"    ? "H"
                                   : std::string(e.kind) == "low"   ? "L"
                                   : std::string(e.kind) == "flood" ? "F"
                                   : std::string(e.kind) == "ebb"   ? "E"
                                                                    : "S";
        html += std::string("<li class=\"") + e.kind + "\">" + letter + " " +
                hour_minute_text(clock_time(r.clock, e.utc));
        if (std::string(e.kind) != "slack")
          html += " " + value_text(e.value) + " " + xml_escaped(r.units);
        html += "</li>";
      }
      html += "</ul>\n";
      std::vector<TimeSpan> nights;
      if (r.observer) {
        const SkyDay sky = sky_day(*r.observer, day_start, day_end);
        html += "<ul class=\"sky\">";
        for (const auto& e : sky.events) {
          if (e.kind == SkyEventKind::civil_dawn || e.kind == SkyEventKind::civil_dusk) continue;
          html += "<li>" + event_words(e.kind) + " " +
                  hour_minute_text(clock_time(r.clock, e.utc_seconds)) + "</li>";
        }
        if (sky.sun_up_all_day) html += "<li>Sun up all day</li>";
        if (sky.sun_down_all_day) html += "<li>Sun down all day</li>";
        if (sky.moon_up_all_day) html += "<li>Moon up all day</li>";
        if (sky.moon_down_all_day) html += "<li>Moon down all day</li>";
        if (sky.no_moonrise) html += "<li>No moonrise</li>";
        if (sky.no_moonset) html += "<li>No moonset</li>";
        html += "</ul>\n";
        nights = night_spans(*r.observer, day_start, day_end, false);
      }
      html += day_graph(curve, day_start, nights, low, high) + "\n</td>";
      ++column;
    }
    for (; column < 7; ++column) html += "<td class=\"blank\"></td>";
    html += "</tr>\n</table>\n";
    if (!r.credit.empty()) html += "<p class=\"credit\">" + xml_escaped(r.credit) + "</p>\n";
    html += "</section>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}
