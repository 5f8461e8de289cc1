// veltide's options for the sky, the windows and the pictures: sun and moon events with the
// highs and lows, the hours a level or a speed condition holds, and graphs and calendars.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "graphs/month_calendar.h"
#include "prediction/value_windows.h"

struct SkyOptions {
  bool sun_moon = false;  // --sun-moon: sunrise, sunset, moonrise, moonset and phases listed
  bool twilight = false;  // --twilight: civil dawn and dusk listed; daylight from dawn to dusk
  // --above H, --below H, --under SPEED: the windows; --daylight, --min DURATION.
  std::optional<WindowCondition> window_condition;
  double window_threshold = 0;
  bool daylight_only = false;
  std::int64_t minimum_seconds = 0;
  // --svg FILE, --png FILE, --html FILE, --size WxH, --paper a4|letter.
  std::optional<std::string> svg, png, html;
  int width_px = 1000, height_px = 420;
  CalendarPaper paper = CalendarPaper::any;

  bool graphs() const { return svg || png; }
  // Whether the run needs the station's position.
  bool needs_position() const {
    return sun_moon || twilight || daylight_only || svg || png || html;
  }
};

// Handles one of the options above: `value()` gives its value, `flag()` checks that it has
// none. False for any other option. Throws UsageError for a bad value.
bool parse_sky_option(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, SkyOptions& sky);

// "1000x420": each side 200 to 8000 pixels. Throws UsageError.
void parse_picture_size(const std::string& text, int& width_px, int& height_px);

// The longest interval a graph covers.
inline constexpr int longest_graph_days = 62;
