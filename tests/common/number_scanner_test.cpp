// The number scanner: the syntax of a decimal number under each option (a whole item or a
// leading number, the D exponent, the "%" prefix), values beyond a double, and agreement
// with the C library's own reading of the same texts.
#include "common/number_scanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr NumberOptions whole{};
constexpr NumberOptions whole_d{.d_exponent = true};
// The reading of a station file's number items.
constexpr NumberOptions station_item{.d_exponent = true, .percent_prefix = true};
constexpr NumberOptions leading{.extent = NumberExtent::leading_number};
constexpr NumberOptions leading_d{.extent = NumberExtent::leading_number, .d_exponent = true};

constexpr double infinity = std::numeric_limits<double>::infinity();

struct ScanCase {
  std::string text;
  NumberOptions options;
  std::optional<double> want;  // nothing: not a number
};

// Equal values with equal signs (so -0 and 0 differ).
bool same(std::optional<double> got, std::optional<double> want) {
  if (!got || !want) return got.has_value() == want.has_value();
  return *got == *want && std::signbit(*got) == std::signbit(*want);
}

std::string shown(std::optional<double> value) {
  if (!value) return "no number";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", *value);
  return text;
}

TEST(ScanNumber, TableOfTextsAndOptions) {
  const std::string zeros(400, '0');
  const std::vector<ScanCase> cases = {
      // A whole item: sign, digits with one point, an exponent with digits.
      {"42", whole, 42.0},
      {"-.5", whole, -0.5},
      {"+3", whole, 3.0},
      {"1.", whole, 1.0},
      {"007", whole, 7.0},
      {"-0.0", whole, -0.0},
      {"1E3", whole, 1000.0},
      {"1e+2", whole, 100.0},
      {"2.5e-2", whole, 0.025},
      {"1E0000000000000000000002", whole, 100.0},
      {"1.7976931348623157E308", whole, 1.7976931348623157e308},
      {"4.9406564584124654E-324", whole, std::numeric_limits<double>::denorm_min()},
      {"." + zeros + "1E400", whole, 0.1},
      // Nothing else is a whole item: no blanks, no second point, no exponent without
      // digits, no hexadecimal, infinity or not-a-number words, no decimal comma.
      {"", whole, std::nullopt},
      {".", whole, std::nullopt},
      {"-", whole, std::nullopt},
      {"1E", whole, std::nullopt},
      {"1E+", whole, std::nullopt},
      {"E5", whole, std::nullopt},
      {"--1", whole, std::nullopt},
      {"+-1", whole, std::nullopt},
      {" 1", whole, std::nullopt},
      {"1 ", whole, std::nullopt},
      {"1 2", whole, std::nullopt},
      {"12A", whole, std::nullopt},
      {"1.2.3", whole, std::nullopt},
      {"1E5.0", whole, std::nullopt},
      {"1,5", whole, std::nullopt},
      {"0x10", whole, std::nullopt},
      {"INF", whole, std::nullopt},
      {"-infinity", whole, std::nullopt},
      {"nan", whole, std::nullopt},
      {"\"5\"", whole, std::nullopt},
      // Beyond a double: an infinity or a zero of the number's sign.
      {"1E999", whole, infinity},
      {"-1E400", whole, -infinity},
      {"1" + zeros, whole, infinity},
      {"0.0001E-320", whole, 0.0},
      {"1E-999", whole, 0.0},
      {"-1E-999", whole, -0.0},
      {"0." + zeros + "1", whole, 0.0},
      {"0E99999", whole, 0.0},
      // The D exponent only when asked for.
      {"2.5D-2", whole_d, 0.025},
      {"-1.5d1", whole_d, -15.0},
      {"2.5D-2", whole, std::nullopt},
      {"1D", whole_d, std::nullopt},
      // The "%" prefix only when asked for, and only one.
      {"%123.400", station_item, 123.4},
      {"%-1187.3", station_item, -1187.3},
      {"5.", station_item, 5.0},
      {"%", station_item, std::nullopt},
      {"%%1", station_item, std::nullopt},
      {"1%", station_item, std::nullopt},
      {"%5", whole_d, std::nullopt},
      // A leading number: blanks before it skipped, the rest after it not looked at.
      {"-1", leading_d, -1.0},
      {"+1", leading_d, 1.0},
      {"1:", leading_d, 1.0},
      {"-0", leading_d, -0.0},
      {"  7x", leading_d, 7.0},
      {"2.5", leading_d, 2.5},
      {".5", leading_d, 0.5},
      {"1.2.3", leading_d, 1.2},
      {"1,5", leading_d, 1.0},
      {"-12x", leading, -12.0},
      {"1E2", leading_d, 100.0},
      {"1E", leading_d, 1.0},
      {"1E+", leading_d, 1.0},
      {"1E-x", leading_d, 1.0},
      {"1D2", leading_d, 100.0},
      {"1D2", leading, 1.0},
      {"1E999", leading, infinity},
      {"14:1E999", leading, 14.0},
      {":3", leading_d, std::nullopt},
      {"", leading_d, std::nullopt},
      {"   ", leading_d, std::nullopt},
      {"-", leading_d, std::nullopt},
      {"- 1", leading_d, std::nullopt},
      {".E5", leading_d, std::nullopt},
  };
  for (const ScanCase& c : cases) {
    const std::optional<double> got = scan_number(c.text, c.options);
    EXPECT_TRUE(same(got, c.want))
        << "text [" << c.text.substr(0, 40) << "] extent "
        << (c.options.extent == NumberExtent::whole_item ? "whole" : "leading") << " D "
        << c.options.d_exponent << " % " << c.options.percent_prefix << ": want " << shown(c.want)
        << ", got " << shown(got);
  }
}

// Texts of every shape the syntax allows, read by the scanner and by strtod in the C locale
// (the reference: the C library's correctly rounded conversion).
TEST(ScanNumber, AgreesWithTheCLibraryOnRandomNumbers) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  std::mt19937 random(20240704);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> count(0, 20);
  std::uniform_int_distribution<int> exponent(-330, 330);
  std::uniform_int_distribution<int> choice(0, 3);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    if (choice(random) == 0) text += choice(random) % 2 ? "-" : "+";
    const int before = count(random);
    const int after = before == 0 ? 1 + count(random) : count(random);
    for (int k = 0; k < before; ++k) text += static_cast<char>('0' + digit(random));
    if (after > 0 || choice(random) == 0) text += '.';
    for (int k = 0; k < after; ++k) text += static_cast<char>('0' + digit(random));
    if (choice(random) != 0)
      text += (choice(random) % 2 ? "e" : "E") + std::to_string(exponent(random));
    const double want = std::strtod(text.c_str(), nullptr);
    const std::optional<double> got = scan_number(text, whole);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_TRUE(same(got, want)) << text << ": want " << shown(want) << ", got " << shown(got);
  }
}

}  // namespace
