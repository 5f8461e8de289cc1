#include "velcon/time_difference.h"

#include "common/number_scanner.h"

namespace {

// The numeric value of a text as BASIC's VAL takes it: the number that the text begins
// with (a D exponent as well as an E one), 0 when it begins with none. "-1" gives -1, "+1"
// and "1:" give 1, "-0" and ":3" give 0.
double numeric_value(std::string_view text) {
  return scan_number(text, {.extent = NumberExtent::leading_number, .d_exponent = true})
      .value_or(0);
}

}  // namespace

double time_difference_hours(std::string_view answer) {
  double hours = numeric_value(answer.substr(0, 2));
  double minutes = numeric_value(answer.size() >= 2 ? answer.substr(answer.size() - 2) : answer);
  if (!answer.empty() && answer[0] == '-') return hours - minutes / 60.0;
  return hours + minutes / 60.0;
}
