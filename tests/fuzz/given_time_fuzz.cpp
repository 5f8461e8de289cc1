// Fuzz target: the given-time reader of the report of values at typed dates and times.
// The time of day of any text is a number or an infinity (minutes beyond a double), never
// not-a-number, and trailing blanks (which the answer rules strip) do not change it.
#include <cmath>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "fuzz_check.h"
#include "velmar/calendar.h"
#include "velmar/reports/report_given_times.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const double hours = given_hours_of(typed);
  FUZZ_REQUIRE(!std::isnan(hours), typed);
  if (typed.size() >= 15) {
    const double with_blanks = given_hours_of(typed + "   ");
    FUZZ_REQUIRE(with_blanks == hours || (std::isnan(with_blanks) && std::isnan(hours)), typed);
  }
  try {
    (void)parse_date(typed, 331);
  } catch (const Failure& failure) {
    FUZZ_REQUIRE(failure.code == failure_code::overflow, std::to_string(failure.code));
  }
  return 0;
}
