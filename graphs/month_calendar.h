// The HTML month calendar of a station: a page per month, a box per day with its highs and
// lows (floods, ebbs and slacks), its sun and moon events, its windows and a small graph of
// the day at the box's foot; printable from a browser on A4 or Letter, one page a month
// whatever the boxes hold, with no script and nothing fetched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphs/clock_text.h"
#include "graphs/curve_source.h"
#include "sky/altitude_crossings.h"
#include "sky/sun_moon_events.h"

enum class CalendarPaper { any, a4, letter };

struct MonthCalendarRequest {
  std::string title;   // the station and the datum
  std::string credit;  // the station's source's credit line, at each month's foot; empty for none
  std::string units;   // "ft", "kn", ...
  bool current = false;
  StationClock clock;
  std::optional<Observer> observer;  // sun and moon events only with a position
  int year = 2000;
  int month = 1;         // the first month, 1..12
  int month_count = 1;   // consecutive months
  double hour0_utc = 0;  // the UTC instant of hour 0 of the terms' hours
  CalendarPaper paper = CalendarPaper::any;
  bool twilight = false;          // civil dawn and dusk in the boxes, the nights dusk to dawn
  std::vector<TimeSpan> windows;  // where a condition asked for holds, in the boxes
  std::string window_words;       // the condition: "height above 8.00 ft"
};

// The UTC instants of the first 00:00 of the months asked for and of the 00:00 after them.
double calendar_start_utc(const MonthCalendarRequest& request);
double calendar_end_utc(const MonthCalendarRequest& request);

// The whole HTML document; `curve` serves every day of the months and holds their events.
std::string month_calendar_html(const CurveSource& curve, const MonthCalendarRequest& request);

// The number of days of a month (1..12) of a year of the Gregorian calendar.
int days_in_month(int year, int month);
