// The calendar: typed dates to day numbers, the leap-year rule, the report date cursor and
// its printed form. Day numbers are checked against the Fliegel and Van Flandern formula
// for the Julian day number (Communications of the ACM 11, 1968), a method of its own.
#include "velmar/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "common/printer.h"
#include "support/test_support.h"

namespace {

constexpr int test_location = 777;

// Julian date of 00:00 of a Gregorian date (integer divisions truncate, as the formula
// was published for Fortran).
double fliegel_day_number(long y, long m, long d) {
  const long jdn = (1461 * (y + 4800 + (m - 14) / 12)) / 4 +
                   (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
                   (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
  return static_cast<double>(jdn) - 0.5;
}

int month_length(int y, int m) {
  const int next_y = m == 12 ? y + 1 : y;
  const int next_m = m == 12 ? 1 : m + 1;
  return static_cast<int>(fliegel_day_number(next_y, next_m, 1) - fliegel_day_number(y, m, 1));
}

std::string typed(int y, int m, int d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", y, m, d);
  return text;
}

struct DateCase {
  std::string text;
  double day_number;
  int year, month, day, leap;
};

TEST(ParseDate, DayNumbersAndFieldsOfTypedDates) {
  const std::vector<DateCase> cases = {
      {"2000/01/01", 2451544.5, 2000, 1, 1, 1},
      {"2000/03/01", 2451604.5, 2000, 3, 1, 1},
      {"1900/03/01", 2415079.5, 1900, 3, 1, 0},
      {"1993/01/01", 2448988.5, 1993, 1, 1, 0},
      {"2024/02/29", 2460369.5, 2024, 2, 29, 1},
      {"0001/01/01", 1721425.5, 1, 1, 1, 0},
      // The month brought into 1..12 by whole years.
      {"2024/13/01", 2460676.5, 2025, 1, 1, 0},    // 2025/01/01
      {"2024/00/10", 2460288.5, 2023, 12, 10, 0},  // 2023/12/10
      {"2024/-1/05", 2460253.5, 2023, 11, 5, 0},   // 2023/11/05
      // Days are counted on from the month's start, whatever its length.
      {"2024/02/45", 2460385.5, 2024, 2, 45, 1},  // 2024/03/16
      {"2024/03/00", 2460369.5, 2024, 3, 0, 1},   // 2024/02/29
      // Without leading zeros the fields are "7/" and "4": month 7, day field empty.
      {"2024/7/4", 2460491.5, 2024, 7, 0, 1},  // 2024/06/30
      // An empty answer: year 0, month 0, day 0, that is year -1, month 12, day 0.
      {"", 1721027.5, -1, 12, 0, 0},
      // Fields are rounded; "1." is 1, ".6" is 1.
      {"2024/1./.6", 2460310.5, 2024, 1, 1, 1},
      // A year typed with an exponent.
      {"1E4/01/01", fliegel_day_number(10000, 1, 1), 10000, 1, 1, 1},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.text + "\"");
    const ParsedDate got = parse_date(c.text, test_location);
    EXPECT_EQ(got.parsed_day_number, c.day_number);
    EXPECT_EQ(got.parsed_year, c.year);
    EXPECT_EQ(got.parsed_month, c.month);
    EXPECT_EQ(got.parsed_day, c.day);
    EXPECT_EQ(got.leap_flag, c.leap);
  }
}

TEST(ParseDate, EveryDayFromYearMinus999To3000AgreesWithASecondMethod) {
  int mismatches = 0;
  for (int y = -999; y <= 3000; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_length(y, m); ++d) {
        const double want = fliegel_day_number(y, m, d);
        const double got = parse_date(typed(y, m, d), test_location).parsed_day_number;
        if (got != want && ++mismatches <= 5) {
          ADD_FAILURE() << typed(y, m, d) << ": want " << want << ", got " << got;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ParseDate, FieldBeyond16BitsIsOverflow) {
  for (const char* text : {"4E4/01/01", "9E99/01/01", "1E40/01/01", "-4E4/01/01"}) {
    SCOPED_TRACE(text);
    try {
      parse_date(text, test_location);
      ADD_FAILURE() << "want failure 6, got a date";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, 6);
      EXPECT_EQ(failure.location, test_location);
    }
  }
  // The largest year that fits: "3E4" is 30000.
  EXPECT_EQ(parse_date("3E4/01/01", test_location).parsed_year, 30000);
}

TEST(ReadDateField, LeadingNumberOfTheFieldCharacters) {
  struct FieldCase {
    std::string text;
    int first, last;
    int want;
  };
  const std::vector<FieldCase> cases = {
      {"2024/07/04", 1, 4, 2024},
      {"2024/07/04", 6, 7, 7},
      {"2024/7/4", 6, 7, 7},
      {"2024/7/4", 9, 10, 0},
      {"2024/ 7/ 4", 9, 10, 4},
      {"2024", 6, 7, 0},
      {"2024/1", 6, 7, 1},
      {"ab", 1, 4, 0},
      {"-12x", 1, 4, -12},
      {"+7", 1, 2, 7},
      {"2.5", 1, 4, 3},
      {"-2.5", 1, 4, -3},
      {"1E", 1, 2, 1},
      {"1E2", 1, 3, 100},
      {"-", 1, 1, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" characters " + std::to_string(c.first) + ".." +
                 std::to_string(c.last));
    EXPECT_EQ(read_date_field(c.text, c.first, c.last, test_location), c.want);
  }
}

TEST(LeapYearOf, GregorianRuleForEveryYear) {
  const std::vector<std::pair<int, int>> cases = {
      {2000, 1}, {2400, 1}, {1900, 0}, {2100, 0}, {2024, 1}, {2023, 0}, {1, 0},
      {4, 1},    {0, 1},    {-1, 0},   {-4, 1},   {-100, 0}, {-400, 1},
  };
  for (const auto& [year, leap] : cases) {
    EXPECT_EQ(leap_year_of(year).leap_flag, leap) << "year " << year;
  }
}

struct StepCase {
  std::string start;
  std::string next;
  int next_leap;
};

TEST(DateCursor, AdvanceDayAcrossMonthsLeapDaysAndYears) {
  const std::vector<StepCase> cases = {
      {"2023/12/31", "2024/01/01", 1}, {"2024/02/28", "2024/02/29", 1},
      {"2024/02/29", "2024/03/01", 1}, {"2023/02/28", "2023/03/01", 0},
      {"2100/02/28", "2100/03/01", 0}, {"2000/02/28", "2000/02/29", 1},
      {"2024/12/31", "2025/01/01", 0}, {"2024/01/31", "2024/02/01", 1},
      {"2024/02/45", "2024/03/17", 1}, {"2024/03/00", "2024/03/01", 1},
      {"0999/12/31", "1000/01/01", 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE("from " + c.start);
    const ParsedDate p = parse_date(c.start, test_location);
    DateCursor cursor = reset_cursor(p);
    advance_day(cursor);
    EXPECT_EQ(cursor_date_text(cursor), c.next);
    EXPECT_EQ(cursor.leap_flag, c.next_leap);
  }
}

TEST(DateCursor, LongWalkStaysOnRealCalendarDays) {
  // From 1895/01/01 across 1900 (no leap day), 2000 (leap day) and 2100.
  const ParsedDate p = parse_date("1895/01/01", test_location);
  DateCursor cursor = reset_cursor(p);
  const double start = fliegel_day_number(1895, 1, 1);
  int mismatches = 0;
  for (int n = 1; n <= 80000; ++n) {
    advance_day(cursor);
    const int y = cursor.cursor_year, m = cursor.cursor_month, d = cursor.cursor_day;
    const bool real_day = m >= 1 && m <= 12 && d >= 1 && d <= month_length(y, m);
    const double day_of_year = fliegel_day_number(y, m, d) - fliegel_day_number(y, 1, 0);
    if ((!real_day || fliegel_day_number(y, m, d) != start + n ||
         cursor.cursor_day_of_year != day_of_year) &&
        ++mismatches <= 5) {
      ADD_FAILURE() << "step " << n << ": got " << cursor_date_text(cursor) << " day "
                    << cursor.cursor_day_of_year;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DateCursor, DateTextFormsYearMonthAndDay) {
  struct TextCase {
    int16_t year, month, day;
    std::string want;
  };
  const std::vector<TextCase> cases = {
      {2024, 7, 4, "2024/07/04"},    {2024, 12, 31, "2024/12/31"}, {999, 1, 1, " 999/01/01"},
      {10000, 1, 1, "%10000/01/01"}, {2024, 2, 45, "2024/02/45"},  {2024, 3, 0, "2024/03/00"},
      {-5, 6, 7, "  -5/06/07"},      {2024, 3, -5, "2024/03/-5"},  // the lowest day a two-character
                                                                   // field can hold
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(cursor_date_text(reset_cursor(
                  {.parsed_year = c.year, .parsed_month = c.month, .parsed_day = c.day})),
              c.want);
  }
  // A five-digit year reaches the cursor from a typed date with an exponent.
  const ParsedDate p = parse_date("1E4/02/03", test_location);
  EXPECT_EQ(cursor_date_text(reset_cursor(p)), "%10000/02/03");
}

}  // namespace
