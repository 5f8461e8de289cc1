// The position of a station read from the location text of its record (" 47°36.2'N
// 122°20.4'W", the degree sign byte 0xF8 of code page 437), for a station whose data file
// holds no exact position.
#pragma once

#include <optional>
#include <string_view>

#include "sky/altitude_crossings.h"

enum class LocationText {
  position,           // a position in degrees and minutes
  template_unfilled,  // still the template's " __°__._'N ___°__._'W"
  missing,            // no position in the text
};

struct LocationReading {
  LocationText outcome = LocationText::missing;
  Observer observer{};  // when a position
};

// Reads the first "DD°MM.M'N DDD°MM.M'W" of `text` (one to three digits of degrees, N or S,
// E or W, the degree sign as byte 0xF8 or as UTF-8); degrees beyond 90 (180) or minutes of 60
// or more are no position.
LocationReading read_location_text(std::string_view text);
