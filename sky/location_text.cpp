/*
 * Scans free text for a latitude directly followed by a longitude and returns the first pair
 * within range. read_location_text tries each run of digits as a possible start, and read_angle
 * parses one angle and moves the index on only when it succeeds. The unfilled template is looked
 * for only after no position was found.
 */
#include "sky/location_text.h"

#include <cctype>
#include <string>

namespace {

// Reads "D[D[D]]°MM.M'H" at `i` (H one of the two hemisphere letters), moving i past it.
std::optional<double> read_angle(std::string_view s, std::size_t& i, int max_degree_digits,
                                 char positive, char negative) {
  std::size_t j = i;
  const auto digit = [&](std::size_t k) {
    return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
  };
  int degrees = 0;
  int count = 0;
  // Stops at the digit limit, so a latitude of "123°" leaves the 3 where the degree sign should be
  // and is refused.
  while (digit(j) && count < max_degree_digits) {
    degrees = degrees * 10 + (s[j] - '0');
    ++j;
    ++count;
  }
  if (count == 0) return std::nullopt;
  // Where char is signed the byte 0xF8 is negative, so it must be cast before it is compared.
  if (j < s.size() && static_cast<unsigned char>(s[j]) == 0xF8) {
    ++j;
  } else if (j + 1 < s.size() && static_cast<unsigned char>(s[j]) == 0xC2 &&
             static_cast<unsigned char>(s[j + 1]) == 0xB0) {
    j += 2;
  } else {
    return std::nullopt;
  }
  // Minutes need exactly two digits, a point and one digit. In "36.25'N" the 5 falls where the
  // apostrophe or hemisphere letter is expected, and the angle is refused.
  if (!digit(j) || !digit(j + 1) || j + 2 >= s.size() || s[j + 2] != '.' || !digit(j + 3))
    return std::nullopt;
  const double minutes = (s[j] - '0') * 10 + (s[j + 1] - '0') + (s[j + 3] - '0') / 10.0;
  j += 4;
  if (j < s.size() && s[j] == '\'') ++j;
  if (j >= s.size()) return std::nullopt;
  const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(s[j])));
  if (h != positive && h != negative) return std::nullopt;
  if (minutes >= 60.0) return std::nullopt;
  ++j;
  i = j;
  // For 47°36.2' this is 47 + 36.2 / 60, about 47.6033, and the result is negative for the south
  // or west letter.
  const double value = degrees + minutes / 60.0;
  return h == positive ? value : -value;
}

}  // namespace

LocationReading read_location_text(std::string_view text) {
  LocationReading reading;
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (!std::isdigit(static_cast<unsigned char>(text[start]))) continue;
    // Starting inside a run of digits would let "122°20.4'N" pass as 22 degrees.
    if (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) continue;
    std::size_t i = start;
    const auto latitude = read_angle(text, i, 2, 'N', 'S');
    if (!latitude) continue;
    while (i < text.size() && text[i] == ' ') ++i;
    const auto longitude = read_angle(text, i, 3, 'E', 'W');
    if (!longitude) continue;
    // Checked on the whole value, so 90°30.0' is refused although its degrees alone would pass.
    if (*latitude > 90.0 || *latitude < -90.0 || *longitude > 180.0 || *longitude < -180.0)
      continue;
    reading.outcome = LocationText::position;
    reading.observer = {*latitude, *longitude};
    return reading;
  }
  const std::string cp437_template = "__\xF8__._'N";
  const std::string utf8_template = "__\xC2\xB0__._'N";
  // The latitude half of the template, in either encoding of the degree sign, is enough to
  // recognise it.
  if (text.find(cp437_template) != std::string_view::npos ||
      text.find(utf8_template) != std::string_view::npos) {
    reading.outcome = LocationText::template_unfilled;
  }
  return reading;
}
