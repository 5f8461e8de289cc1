// Fuzz target: the number output. For any double and any template the result keeps the
// text around the field and, for a finite value, shows a number that reads back to the value
// rounded to the template's decimals (or to 15 significant digits in free format); a value
// that fits its field fills exactly the field's width, one that does not is marked "%".
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/number_format.h"
#include "fuzz_check.h"

namespace {

std::string describe(double value, const std::string& template_text, const std::string& got) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return std::string("value ") + text + " template '" + template_text + "' got '" + got + "'";
}

// Reads a shown number back ("%" marker and blanks aside), in long double so that the
// largest doubles, rounded up to 15 digits, still read back as numbers.
long double read_back(std::string shown) {
  if (!shown.empty() && shown.front() == '%') shown.erase(0, 1);
  return std::strtold(shown.c_str(), nullptr);
}

void check_free(double value) {
  const std::string got = format_free(value);
  FUZZ_REQUIRE(got.size() >= 3 && got.back() == ' ', describe(value, "", got));
  if (!std::isfinite(value)) return;
  FUZZ_REQUIRE(got.front() == (value < 0 ? '-' : ' '), describe(value, "", got));
  const long double back = read_back(got);
  FUZZ_REQUIRE(std::fabs(back - value) <= std::fabs(value) * 1e-14L, describe(value, "", got));
}

// A template made of a number field: integer places, an optional point and decimals.
void check_field(double value, int integer_places, bool point, int decimals) {
  std::string field(static_cast<std::size_t>(integer_places), '#');
  if (point) field += "." + std::string(static_cast<std::size_t>(decimals), '#');
  if (field.find('#') == std::string::npos) return;  // a field needs at least one "#"
  const std::string template_text = "<" + field + ">";
  const std::string got = format_using(value, template_text);
  FUZZ_REQUIRE(got.size() >= 2 && got.front() == '<' && got.back() == '>',
               describe(value, template_text, got));
  const std::string shown = got.substr(1, got.size() - 2);
  if (!std::isfinite(value)) {
    FUZZ_REQUIRE(shown.front() == '%', describe(value, template_text, got));
    return;
  }
  const bool overflow = shown.front() == '%';
  FUZZ_REQUIRE(overflow || shown.size() == field.size(), describe(value, template_text, got));
  const int shown_decimals = point ? decimals : 0;
  const double half_unit = 0.5 * std::pow(10.0, -shown_decimals);
  const long double back = read_back(shown);
  FUZZ_REQUIRE(std::fabs(back - value) <= half_unit * (1 + 1e-9) + std::fabs(value) * 1e-14L,
               describe(value, template_text, got));
  // The "%" form is kept for values that truly need more room: the shown number without
  // its marker is wider than the field.
  if (overflow) {
    FUZZ_REQUIRE(shown.size() - 1 > field.size(), describe(value, template_text, got));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const int mode = provider.ConsumeIntegralInRange(0, 2);
  double value = 0;
  if (mode == 0) {
    value = provider.ConsumeFloatingPoint<double>();
  } else if (mode == 1) {
    // Values near the edges of a field and near rounding ties.
    value = provider.ConsumeIntegralInRange<int64_t>(-2000000, 2000000) / 1000.0 +
            provider.ConsumeIntegralInRange(-3, 3) * 1e-9;
  } else {
    uint64_t bits = provider.ConsumeIntegral<uint64_t>();
    std::memcpy(&value, &bits, sizeof value);
  }
  check_free(value);
  const int integer_places = provider.ConsumeIntegralInRange(0, 12);
  const bool point = provider.ConsumeBool();
  const int decimals = provider.ConsumeIntegralInRange(0, 9);
  check_field(value, integer_places, point, decimals);
  // Any template at all: no crash, and text with no field is copied as it is.
  const std::string template_text = provider.ConsumeRemainingBytesAsString();
  const std::string got = format_using(value, template_text);
  if (template_text.find('#') == std::string::npos) {
    FUZZ_REQUIRE(got == template_text || template_text.find('.') != std::string::npos,
                 describe(value, template_text, got));
  }
  (void)format_text_field(template_text, static_cast<int>(template_text.size() % 90) - 5);
  return 0;
}
