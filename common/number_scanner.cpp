#include "common/number_scanner.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_exponent_letter(char c, bool d_exponent) {
  return c == 'E' || c == 'e' || (d_exponent && (c == 'D' || c == 'd'));
}

// The parts of a number found in a text, rewritten for from_chars (which takes no "+" and
// no "D").
struct NumberParts {
  bool negative = false;
  std::string mantissa;  // digits with their point as typed, e.g. "007.50" or ".5"
  long long exponent = 0;
  // The decimal exponent of the leading nonzero digit: the value lies in
  // [0.1, 1) x 10^magnitude. Tells an overflow from an underflow.
  long long magnitude = 0;
};

// Reads the number at text[at...]; `at` ends just after it. False when no number starts there.
bool read_parts(std::string_view text, std::size_t& at, bool d_exponent, NumberParts& parts) {
  std::size_t i = at;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  std::size_t digits = 0;
  long long first_nonzero = -1;  // position in the mantissa of the first nonzero digit
  std::size_t point = std::string::npos;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      if (c != '0' && first_nonzero < 0)
        first_nonzero = static_cast<long long>(parts.mantissa.size());
      ++digits;
    } else if (c == '.' && point == std::string::npos) {
      point = parts.mantissa.size();
    } else {
      break;
    }
    parts.mantissa += c;
  }
  if (digits == 0) return false;

  // An exponent belongs to the number only when at least one digit follows its letter.
  if (i < text.size() && is_exponent_letter(text[i], d_exponent)) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      ++j;
    }
    const std::size_t exponent_start = j;
    long long exponent = 0;
    for (; j < text.size() && is_digit(text[j]); ++j) {
      // Saturated: beyond a few hundred the value is out of range either way.
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
    }
    if (j > exponent_start) {
      parts.exponent = exponent_negative ? -exponent : exponent;
      i = j;
    }
  }

  if (point == std::string::npos) point = parts.mantissa.size();
  if (first_nonzero >= 0) {
    const auto point_at = static_cast<long long>(point);
    // The digits from the first nonzero one up to the point; when that digit lies after the
    // point, minus the zeros between them ("12.5": 2, ".05": -1).
    parts.magnitude = parts.exponent + (first_nonzero < point_at ? point_at - first_nonzero
                                                                 : point_at - first_nonzero + 1);
  }
  at = i;
  return true;
}

double value_of(const NumberParts& parts) {
  std::string number = parts.negative ? "-" : "";
  number += parts.mantissa;
  if (parts.exponent != 0) number += "e" + std::to_string(parts.exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; strtod's results are given instead.
    const double sign = parts.negative ? -1.0 : 1.0;
    return parts.magnitude > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
  }
  return value;  // the syntax was checked, so every other outcome is a value
}

}  // namespace

std::optional<double> scan_number(std::string_view text, NumberOptions options) {
  std::size_t at = 0;
  if (options.extent == NumberExtent::leading_number) {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  if (options.percent_prefix && at < text.size() && text[at] == '%') ++at;
  NumberParts parts;
  if (!read_parts(text, at, options.d_exponent, parts)) return std::nullopt;
  if (options.extent == NumberExtent::whole_item && at != text.size()) return std::nullopt;
  return value_of(parts);
}
