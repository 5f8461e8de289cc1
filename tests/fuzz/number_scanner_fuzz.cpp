// Fuzz target: the number scanner under each set of options its readers use. A text is
// read exactly as a second reading says: a regular expression of the number syntax finds
// the number (the whole text, or its longest start after blanks), and strtod in the C
// locale gives its value; anything else is no number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "common/number_scanner.h"
#include "fuzz_check.h"

namespace {

std::string described(const std::string& text, const NumberOptions& options) {
  return "[" + text + "] leading " +
         std::to_string(options.extent == NumberExtent::leading_number) + " D " +
         std::to_string(options.d_exponent) + " % " + std::to_string(options.percent_prefix);
}

void check(const std::string& text, const NumberOptions& options) {
  const std::optional<double> got = scan_number(text, options);
  const bool leading = options.extent == NumberExtent::leading_number;
  // find_first_not_of gives npos for a text of blanks only: the number would start at its end.
  std::size_t start = leading ? std::min(text.find_first_not_of(' '), text.size()) : 0;
  if (options.percent_prefix && start < text.size() && text[start] == '%') ++start;
  const std::string rest = text.substr(start);
  static const std::regex with_d(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][+-]?[0-9]+)?)");
  static const std::regex without_d(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([Ee][+-]?[0-9]+)?)");
  const std::regex& syntax = options.d_exponent ? with_d : without_d;
  std::smatch match;
  const bool found =
      leading ? std::regex_search(rest, match, syntax, std::regex_constants::match_continuous)
              : std::regex_match(rest, match, syntax);
  if (!found) {
    FUZZ_REQUIRE(!got, described(text, options));
    return;
  }
  std::string c_text = match.str(0);
  for (char& c : c_text) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  const double want = std::strtod(c_text.c_str(), nullptr);
  FUZZ_REQUIRE(got.has_value(), described(text, options));
  FUZZ_REQUIRE(*got == want && std::signbit(*got) == std::signbit(want), described(text, options));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;  // the regular expression, not the scanner, is slow beyond that
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The options of the console answers, the station files, the dates and the time
  // differences.
  check(text, {.extent = NumberExtent::whole_item, .d_exponent = true});
  check(text, {.extent = NumberExtent::whole_item, .d_exponent = true, .percent_prefix = true});
  check(text, {.extent = NumberExtent::leading_number});
  check(text, {.extent = NumberExtent::leading_number, .d_exponent = true});
  return 0;
}
