#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int significant_digits = 15;

// A non-negative finite value as its 15 significant decimal digits: value =
// 0.d1 d2 ... d15 x 10^(point), i.e. `point` digits stand before the decimal point
// (negative or zero for a value below 1). Zero is fifteen zeros with point 1.
struct DecimalDigits {
  std::string digits;  // exactly 15 characters '0'..'9'
  int point = 1;
};

// The first `count` significant digits of the magnitude, correctly rounded, into `digits`
// (the scientific form of to_chars, d.ddd...e±XX); returns the decimal exponent of the first.
int scientific_digits(double magnitude, int count, char* digits) {
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, count - 1);
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, static_cast<std::size_t>(count - 1));
  const char* exponent = text + 2 + (count - 1) + 1;
  int exponent_value = 0;
  std::from_chars(exponent + (*exponent == '+' ? 1 : 0), written.ptr, exponent_value);
  return exponent_value;
}

DecimalDigits decimal_digits_of(double magnitude) {
  DecimalDigits result;
  if (magnitude == 0) {
    result.digits.assign(significant_digits, '0');
    return result;
  }
  // The 16th digit of the value, taken from its exact binary value correctly rounded to 50
  // digits, decides the rounding to 15, ties away from zero: a value such as
  // 1234567890123.125 that has exactly 16 digits rounds up like any other tie. The
  // scientific form of to_chars gives exactly these digits (its fixed form with a
  // precision rounds ties to even instead, and is not used).
  //
  // 17 correctly rounded digits decide the same whenever the 16th and 17th are not "50":
  // the value's part below the 15th digit, f in units of that digit, is then at least
  // 0.505 (up either way), below 0.495 (down either way), or rounded up to a carry into
  // the 15 digits (f >= 0.995, where 50 digits round up to the same 15); only "50" leaves
  // f in [0.495, 0.505], where the 50 digits are needed.
  constexpr int short_digits = 17;
  constexpr int exact_digits = 50;
  char digits[exact_digits];
  int exponent = scientific_digits(magnitude, short_digits, digits);
  if (digits[significant_digits] == '5' && digits[significant_digits + 1] == '0')
    exponent = scientific_digits(magnitude, exact_digits, digits);
  result.point = exponent + 1;
  result.digits.assign(digits, significant_digits);
  if (digits[significant_digits] >= '5') {
    std::size_t i = result.digits.size();
    while (i > 0 && result.digits[i - 1] == '9') result.digits[--i] = '0';
    if (i == 0) {
      result.digits.insert(result.digits.begin(), '1');
      result.digits.pop_back();
      ++result.point;
    } else {
      ++result.digits[i - 1];
    }
  }
  return result;
}

// The digits of the value rounded to `decimals` places after the point, ties away from
// zero on the 15-digit decimal form: the integer part (at least "0") and exactly
// `decimals` fraction digits.
struct FixedDigits {
  std::string integer_part;
  std::string fraction;
};

FixedDigits round_to_decimals(const DecimalDigits& value, int decimals) {
  // Digits of the value in the places down to 10^-decimals, as one string that stands
  // for an integer count of 10^-decimals units.
  const long kept = static_cast<long>(value.point) + decimals;  // digits of value.digits kept
  std::string units;
  bool round_up = false;
  if (kept <= 0) {
    // Every digit lies below the last place shown; only the first can reach half a unit.
    round_up = kept == 0 && value.digits[0] >= '5';
    units = "0";
  } else if (kept >= significant_digits) {
    units = value.digits;
    units.append(static_cast<std::size_t>(kept - significant_digits), '0');
  } else {
    units = value.digits.substr(0, static_cast<std::size_t>(kept));
    round_up = value.digits[static_cast<std::size_t>(kept)] >= '5';
  }
  if (round_up) {
    std::size_t i = units.size();
    while (i > 0 && units[i - 1] == '9') units[--i] = '0';
    if (i == 0)
      units.insert(units.begin(), '1');
    else
      ++units[i - 1];
  }
  // Split into integer part and fraction, padding with leading zeros as needed.
  if (units.size() < static_cast<std::size_t>(decimals) + 1)
    units.insert(0, static_cast<std::size_t>(decimals) + 1 - units.size(), '0');
  FixedDigits fixed;
  fixed.integer_part = units.substr(0, units.size() - static_cast<std::size_t>(decimals));
  fixed.fraction = units.substr(units.size() - static_cast<std::size_t>(decimals));
  const std::size_t nonzero = fixed.integer_part.find_first_not_of('0');
  fixed.integer_part =
      nonzero == std::string::npos ? std::string("0") : fixed.integer_part.substr(nonzero);
  return fixed;
}

// The same digits as round_to_decimals(decimal_digits_of(magnitude), decimals) by integer
// arithmetic, for the values numbers usually are: magnitude from 1E-5 to 1E9, at most 14
// digits kept. The magnitude is m / 2^shift exactly (m the 53-bit significand), so
// m 10^(15 - k) / 2^shift (k digits before the point) is the value in units of its 15th
// significant digit, exactly in 128 bits: its integer part and the remainder against a half
// give the 15 digits rounded as the value's own decimal digits round them. A remainder
// within 2^-40 of a half, and anything else, is left to the general way (false).
bool quick_fixed_digits(double magnitude, int decimals, FixedDigits& fixed) {
  if (!(magnitude >= 1e-5 && magnitude < 1e9) || decimals < 0 || decimals > 14) return false;
  static constexpr std::uint64_t power_of_ten[20] = {1ULL,
                                                     10ULL,
                                                     100ULL,
                                                     1000ULL,
                                                     10000ULL,
                                                     100000ULL,
                                                     1000000ULL,
                                                     10000000ULL,
                                                     100000000ULL,
                                                     1000000000ULL,
                                                     10000000000ULL,
                                                     100000000000ULL,
                                                     1000000000000ULL,
                                                     10000000000000ULL,
                                                     100000000000000ULL,
                                                     1000000000000000ULL,
                                                     10000000000000000ULL,
                                                     100000000000000000ULL,
                                                     1000000000000000000ULL,
                                                     10000000000000000000ULL};
  __extension__ typedef unsigned __int128 u128;
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - binary_exponent;  // from 24 to 70 over the range
  int k = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  u128 scaled = 0, whole = 0;
  for (int attempt = 0;; ++attempt) {
    if (k < -4 || k > 9 || attempt > 2) return false;
    scaled = static_cast<u128>(m) * power_of_ten[15 - k];
    whole = scaled >> shift;
    if (whole < power_of_ten[14]) {
      --k;
    } else if (whole >= power_of_ten[15]) {
      ++k;
    } else {
      break;
    }
  }
  const u128 remainder = scaled - (whole << shift);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  const u128 distance = remainder > half ? remainder - half : half - remainder;
  if (distance <= (static_cast<u128>(1) << shift) >> 40) return false;
  auto digits15 = static_cast<std::uint64_t>(whole) + (remainder > half ? 1 : 0);
  if (digits15 == power_of_ten[15]) {
    digits15 = power_of_ten[14];
    ++k;
  }
  const int kept = k + decimals;
  if (kept > 14) return false;
  const int dropped = 15 - kept;  // from 1 to 19
  std::uint64_t units = digits15 / power_of_ten[dropped];
  if (digits15 / power_of_ten[dropped - 1] % 10 >= 5) ++units;
  const std::uint64_t integer = units / power_of_ten[decimals];
  std::uint64_t rest = units % power_of_ten[decimals];
  char text[24];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, integer);
  fixed.integer_part.assign(text, written.ptr);
  fixed.fraction.assign(static_cast<std::size_t>(decimals), '0');
  for (int i = decimals; i-- > 0; rest /= 10)
    fixed.fraction[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
  return true;
}

// Text for a value that is not a finite number. Such a value cannot arise from the
// programs' arithmetic (an overflow is failure 6 before it is printed), so this only
// keeps output sane: "INF", "-INF" or "NAN".
std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string format_free(double value) {
  if (!std::isfinite(value)) {
    std::string text = non_finite_text(value);
    return (text[0] == '-' ? "" : " ") + text + " ";
  }
  std::string text = value < 0 ? "-" : " ";
  const DecimalDigits d = decimal_digits_of(std::fabs(value));
  std::string digits = d.digits;
  const std::size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos) return " 0 ";
  digits.erase(last + 1);
  // Fixed notation from 1E-15 to 1E+15 in magnitude (after rounding to 15 digits), an
  // exponent form outside that range.
  const bool is_1e15 = d.point == 16 && digits == "1";
  const bool fixed = (d.point >= -14 && d.point <= 15) || is_1e15;
  if (fixed) {
    if (d.point <= 0) {
      text += ".";
      text.append(static_cast<std::size_t>(-d.point), '0');
      text += digits;
    } else if (static_cast<std::size_t>(d.point) >= digits.size()) {
      text += digits;
      text.append(static_cast<std::size_t>(d.point) - digits.size(), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(d.point));
      text += ".";
      text += digits.substr(static_cast<std::size_t>(d.point));
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) text += "." + digits.substr(1);
    const int exponent = d.point - 1;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += tail;
  }
  return text + " ";
}

std::string format_free_trimmed(double value) {
  std::string text = format_free(value);
  text.pop_back();
  return text;
}

namespace {

std::string format_using_with(double value, std::string_view template_text, bool quick) {
  // The field is the first run of "#" and "." (with at most one "."); text before and
  // after it is copied unchanged.
  std::size_t first = 0;
  while (first < template_text.size() && template_text[first] != '#' &&
         !(template_text[first] == '.' && first + 1 < template_text.size() &&
           template_text[first + 1] == '#'))
    ++first;
  int integer_places = 0;
  int decimals = 0;
  bool has_point = false;
  std::size_t end = first;
  while (end < template_text.size()) {
    const char c = template_text[end];
    if (c == '#') {
      (has_point ? decimals : integer_places) += 1;
    } else if (c == '.' && !has_point) {
      has_point = true;
    } else {
      break;
    }
    ++end;
  }
  const std::string_view before = template_text.substr(0, first);
  const std::string_view after = template_text.substr(end);
  const std::size_t width = end - first;
  std::string result;
  result.reserve(template_text.size() + 8);
  result.append(before);
  if (width == 0) return result.append(after);

  if (!std::isfinite(value)) {
    result += '%';
    return result.append(non_finite_text(value)).append(after);
  }
  FixedDigits fixed;
  if (!quick || !quick_fixed_digits(std::fabs(value), decimals, fixed))
    fixed = round_to_decimals(decimal_digits_of(std::fabs(value)), decimals);
  // A negative value keeps its sign even when it rounds to zero ("-0.0").
  const bool negative = value < 0;
  const std::size_t fraction_size = has_point ? 1 + fixed.fraction.size() : 0;
  std::size_t body_size = (negative ? 1 : 0) + fixed.integer_part.size() + fraction_size;
  // No room for the zero before the point: leave it out (".5", "-.5").
  const bool zero_left_out =
      body_size > width && fixed.integer_part == "0" && has_point && body_size - 1 <= width;
  if (zero_left_out) body_size -= 1;
  // Right-aligned in the field, or the whole value after "%" when it is too wide.
  if (body_size <= width)
    result.append(width - body_size, ' ');
  else
    result += '%';
  if (negative) result += '-';
  if (!zero_left_out) result += fixed.integer_part;
  if (has_point) result.append(1, '.').append(fixed.fraction);
  return result.append(after);
}

}  // namespace

std::string format_using(double value, std::string_view template_text) {
  return format_using_with(value, template_text, true);
}

std::string format_using_by_decimal_digits(double value, std::string_view template_text) {
  return format_using_with(value, template_text, false);
}

std::string format_text_field(std::string_view text, int width) {
  if (width <= 0) return {};
  std::string field(text.substr(0, static_cast<std::size_t>(width)));
  field.resize(static_cast<std::size_t>(width), ' ');
  return field;
}
