// Fuzz target: typed dates (parse_date and the field reading under it) and the report date
// cursor. Any text either fails with code 6 or gives a day number that a second method
// (days from the civil date, counted from 1970-01-01) agrees with; dates typed as digits
// give back their own fields with the month brought into 1..12.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/failure.h"
#include "fuzz_check.h"
#include "velmar/calendar.h"

namespace {

constexpr int location = 130;

// Days from 1970-01-01 to year/month/day of the proleptic Gregorian calendar (year 0 is
// 1 BC), by the era method: eras of 400 years, years counted from March.
long long days_from_civil(long long y, long long m, long long d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr double julian_date_of_1970 = 2440587.5;

std::string describe(const std::string& typed, const ParsedDate& date) {
  char text[200];
  std::snprintf(text, sizeof text, "typed '%s': %d/%d/%d day number %.1f leap %d", typed.c_str(),
                date.parsed_year, date.parsed_month, date.parsed_day, date.parsed_day_number,
                date.leap_flag);
  return text;
}

void check_date(const std::string& typed, const ParsedDate& date) {
  FUZZ_REQUIRE(date.parsed_month >= 1 && date.parsed_month <= 12, describe(typed, date));
  const double want = static_cast<double>(days_from_civil(date.parsed_year, date.parsed_month, 1)) +
                      (date.parsed_day - 1) + julian_date_of_1970;
  FUZZ_REQUIRE(date.parsed_day_number == want, describe(typed, date));
  const long long y = date.parsed_year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  FUZZ_REQUIRE(date.leap_flag == (leap ? 1 : 0), describe(typed, date));

  // The cursor started on the date walks on without failing while its year fits.
  if (date.parsed_year < 32000) {
    DateCursor cursor =
        reset_cursor(date);
    for (int i = 0; i < 3; ++i) advance_day(cursor);
    FUZZ_REQUIRE(cursor.cursor_month >= 1 && cursor.cursor_month <= 12, describe(typed, date));
    (void)cursor_date_text(cursor);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  if (provider.ConsumeBool()) {
    // A date typed as the prompt asks, with fields of any value that fits them.
    const int year = provider.ConsumeIntegralInRange(-999, 9999);
    const int month = provider.ConsumeIntegralInRange(-9, 99);
    const int day = provider.ConsumeIntegralInRange(-9, 99);
    char typed[32];
    std::snprintf(typed, sizeof typed, "%4d/%2d/%2d", year, month, day);
    const ParsedDate date = parse_date(typed, location);
    const int months = year * 12 + (month - 1);
    const int want_year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int want_month = months - want_year * 12 + 1;
    FUZZ_REQUIRE(
        date.parsed_year == want_year && date.parsed_month == want_month && date.parsed_day == day,
        describe(typed, date));
    check_date(typed, date);
    return 0;
  }
  const std::string typed = provider.ConsumeRemainingBytesAsString();
  try {
    check_date(typed, parse_date(typed, location));
  } catch (const Failure& failure) {
    FUZZ_REQUIRE(failure.code == failure_code::overflow && failure.location == location,
                 std::to_string(failure.code));
  }
  return 0;
}
