/*
 * Fills SkyOptions from the command line, one option per call. parse_sky_option picks the option
 * by its name, takes its text through the caller's value() or has flag() confirm that there is
 * none, and stores the result in the SkyOptions it was given. Its answer tells the caller whether
 * the name belonged here, while a bad value leaves by UsageError.
 */
#include "tools/veltide/sky_options.h"

#include <cmath>

#include "common/number_scanner.h"
#include "tools/veltide/veltide_options.h"

namespace {

double level_value(const std::string& name, const std::string& text) {
  const auto number = scan_number(text, {.extent = NumberExtent::whole_item});
  if (!number || !std::isfinite(*number))
    throw UsageError(name + " " + text + ": give a number, such as 1.5 or -0.5");
  return *number;
}

}  // namespace

// Writes the two sides only after both have passed, so a throw leaves the caller's sizes as they
// were.
void parse_picture_size(const std::string& text, int& width_px, int& height_px) {
  const std::string bad = "--size " + text + ": give WIDTHxHEIGHT in pixels, such as 1200x500";
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError(bad);
  const auto w = scan_number(text.substr(0, x), {.extent = NumberExtent::whole_item});
  const auto h = scan_number(text.substr(x + 1), {.extent = NumberExtent::whole_item});
  // The floor comparisons turn away fractions such as 800.5, and the limits keep the casts below
  // within int.
  if (!w || !h || *w != std::floor(*w) || *h != std::floor(*h) || *w < 200 || *w > 8000 ||
      *h < 200 || *h > 8000)
    throw UsageError(bad + " (200 to 8000 each)");
  width_px = static_cast<int>(*w);
  height_px = static_cast<int>(*h);
}

bool parse_sky_option(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, SkyOptions& sky) {
  const auto set_window = [&](WindowCondition condition) {
    // The three options share one condition and one threshold, so a second one is refused, even
    // the same option again.
    if (sky.window_condition) throw UsageError("give one of --above, --below and --under");
    const std::string text = value();
    sky.window_condition = condition;
    sky.window_threshold = level_value(name, text);
    // No speed is below 0, so a threshold of 0 or less could never be met.
    if (condition == WindowCondition::speed_under && !(sky.window_threshold > 0))
      throw UsageError("--under " + text + ": give a speed above 0");
  };
  const auto file = [&]() {
    std::string path = value();
    if (path.empty()) throw UsageError(name + " needs a file name");
    return path;
  };
  if (name == "--sun-moon") {
    flag();
    sky.sun_moon = true;
  } else if (name == "--twilight") {
    flag();
    sky.twilight = true;
  } else if (name == "--above") {
    set_window(WindowCondition::above);
  } else if (name == "--below") {
    set_window(WindowCondition::below);
  } else if (name == "--under") {
    set_window(WindowCondition::speed_under);
  } else if (name == "--daylight") {
    flag();
    sky.daylight_only = true;
  } else if (name == "--min") {
    sky.minimum_seconds = parse_step_seconds(value());
  } else if (name == "--svg") {
    sky.svg = file();
  } else if (name == "--png") {
    sky.png = file();
  } else if (name == "--html") {
    sky.html = file();
  } else if (name == "--size") {
    parse_picture_size(value(), sky.width_px, sky.height_px);
  } else if (name == "--paper") {
    const std::string text = value();
    if (text == "a4" || text == "A4") {
      sky.paper = CalendarPaper::a4;
    } else if (text == "letter" || text == "Letter") {
      sky.paper = CalendarPaper::letter;
    } else {
      throw UsageError("--paper " + text + ": give a4 or letter");
    }
  } else {
    // Neither callback has run by now, so the caller can still offer the option to another parser.
    return false;
  }
  return true;
}
