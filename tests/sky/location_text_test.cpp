// Tests of reading a station's position from its record's location text.
#include "sky/location_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is read on its own and covers one form of the text: the degree sign as byte 0xF8 or as
// UTF-8, and hemisphere letters in either case. Minutes of 60.0 or a latitude of 95 degrees give
// missing, not a carried or clamped position.
TEST(LocationText, PositionsTemplatesAndNothing) {
  const struct {
    // The literals break after the degree sign because a hex escape takes in every hex digit that
    // follows it.
    std::string text;
    LocationText outcome;
    // South and west are negative: 122 degrees 20.4'W is -(122 + 20.4 / 60) = -122.34.
    double latitude, longitude;
  } cases[] = {
      {"Seattle, Puget Sound, Washington         47\xF8"
       "36.2'N 122\xF8"
       "20.4'W--(SEATTLE.TID )",
       LocationText::position, 47.0 + 36.2 / 60.0, -(122.0 + 20.4 / 60.0)},
      {"Sydney                                   33\xF8"
       "51.5'S 151\xF8"
       "12.6'E--(SYDNEY.TID  )",
       LocationText::position, -(33.0 + 51.5 / 60.0), 151.0 + 12.6 / 60.0},
      {"Honolulu 21\xC2\xB0"
       "18.4'N 157\xC2\xB0"
       "52.0'W",
       LocationText::position, 21.0 + 18.4 / 60.0, -(157.0 + 52.0 / 60.0)},
      {"Greenwich 51\xF8"
       "28.7'n 0\xF8"
       "00.0'e",
       LocationText::position, 51.0 + 28.7 / 60.0, 0.0},
      {"----------------------------------------  __\xF8__._'N ___\xF8__._'W--(NEW.TID     )",
       LocationText::template_unfilled, 0, 0},
      {"Somewhere 47\xF8"
       "60.0'N 122\xF8"
       "20.4'W",
       LocationText::missing, 0, 0},
      {"Somewhere 95\xF8"
       "00.0'N 122\xF8"
       "20.4'W",
       LocationText::missing, 0, 0},
      {"No position at all", LocationText::missing, 0, 0},
  };
  for (const auto& c : cases) {
    const LocationReading r = read_location_text(c.text);
    EXPECT_EQ(r.outcome, c.outcome) << c.text;
    // The other rows hold zeros only as fillers, so their coordinates are not compared.
    if (c.outcome == LocationText::position) {
      EXPECT_NEAR(r.observer.latitude_deg, c.latitude, 1e-12) << c.text;
      EXPECT_NEAR(r.observer.longitude_deg, c.longitude, 1e-12) << c.text;
    }
  }
}

}  // namespace
