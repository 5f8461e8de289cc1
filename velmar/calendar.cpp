/*
 * Turns typed date fields into a normalised month and year and a continuous day number, and steps
 * a separate cursor through the calendar a day at a time. Both paths take their leap flag from
 * leap_year_of and share the days_before_month table. A parsed date seeds the cursor, whose day of
 * the year then drives the stepping: month and day are worked out from it at each advance.
 */
#include "velmar/calendar.h"

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "common/number_scanner.h"

namespace {

// Day counts of the Gregorian cycles and the day number of 00:00 on the day before
// 0001/01/01 (so that 0001/01/01 is 1721425.5).
constexpr double days_per_400_years = 146097;
constexpr double days_per_100_years = 36524;
constexpr double days_per_4_years = 1461;
constexpr double days_per_year = 365;
constexpr double day_number_before_year_1 = 1721424.5;

// A date or time field is read as the number its characters begin with, written with an E
// exponent only: a D after the digits ends the number.
constexpr NumberOptions date_field_number{.extent = NumberExtent::leading_number};

// Floor division of whole numbers held as doubles (towards minus infinity).
double floor_div(double numerator, double denominator) {
  return std::floor(numerator / denominator);
}

}  // namespace

std::string two_digit_text(int value) {
  if (value >= 0 && value < 10) return "0" + std::to_string(value);
  const std::string digits = std::to_string(value);
  // Any value reaching this line has at least two characters, a minus sign included, so the start
  // position cannot go below zero.
  return digits.substr(digits.size() - 2);
}

double date_field_value(std::string_view characters) {
  return scan_number(characters, date_field_number).value_or(0);
}

int16_t read_date_field(std::string_view text, int first, int last, int location) {
  const auto size = static_cast<int>(text.size());
  // A field starting past the end of a short answer counts as 0: "2024/07" has no character 9, so
  // its day is 0.
  if (first > size || last < first) return 0;
  const int end = last < size ? last : size;
  return checked_int16(date_field_value(text.substr(first - 1, end - first + 1)), location);
}

LeapYear leap_year_of(int year) {
  LeapYear leap;
  // Counting from year - 1 puts the leap year last in its cycle, which is why remainders 3 and 399
  // mark it below.
  const double y = static_cast<double>(year) - 1;
  leap.q400 = floor_div(y, 400);
  const double r400 = y - 400 * leap.q400;  // 0..399
  leap.q100 = floor_div(r400, 100);
  const double r100 = r400 - 100 * leap.q100;  // 0..99
  leap.q4 = floor_div(r100, 4);
  leap.r4 = r100 - 4 * leap.q4;  // 0..3
  // For 1900, r400 is 299 and r100 is 99, so it is a common year; for 2000, r400 is 399, so it is
  // a leap year.
  leap.leap_flag = (r400 == 399 || (leap.r4 == 3 && r100 != 99)) ? 1 : 0;
  return leap;
}

ParsedDate date_of_fields(int year, int month, int day, int location) {
  ParsedDate date;
  // The month is brought into 1..12 by moving whole years; the year stays a 16-bit field.
  while (month < 1) {
    month += 12;
    year = checked_int16(year - 1.0, location);
  }
  // Month 14 of 2023 becomes month 2 of 2024. The leap flag is looked up only after this, since it
  // must belong to the final year.
  while (month > 12) {
    month -= 12;
    year = checked_int16(year + 1.0, location);
  }
  date.parsed_year = static_cast<int16_t>(year);
  date.parsed_month = static_cast<int16_t>(month);
  date.parsed_day = static_cast<int16_t>(day);

  const LeapYear leap = leap_year_of(date.parsed_year);
  date.leap_flag = leap.leap_flag;
  // For 2000/01/01 the cycles are 4, 3, 24 and 3, giving 730119 days; adding day 1 and the base
  // gives 2451544.5.
  date.parsed_day_number = days_per_400_years * leap.q400 + days_per_100_years * leap.q100 +
                           days_per_4_years * leap.q4 + days_per_year * leap.r4 +
                           days_before_month[date.parsed_month] + date.parsed_day +
                           day_number_before_year_1;
  if (date.parsed_month > 2) date.parsed_day_number += date.leap_flag;
  return date;
}

ParsedDate parse_date(std::string_view typed, int location) {
  const int year = read_date_field(typed, 1, 4, location);
  const int month = read_date_field(typed, 6, 7, location);
  return date_of_fields(year, month, read_date_field(typed, 9, 10, location), location);
}

DateCursor reset_cursor(const ParsedDate& start) {
  DateCursor cursor;
  cursor.cursor_year = start.parsed_year;
  cursor.cursor_month = start.parsed_month;
  cursor.cursor_day = start.parsed_day;
  cursor.leap_flag = start.leap_flag;
  // The starting month comes from parse_date and so lies in 1..12.
  int day_of_year = days_before_month[start.parsed_month] + start.parsed_day;
  if (start.parsed_month > 2) day_of_year += start.leap_flag;
  // An overlong day stays in cursor_day as typed until the first advance: 2023/02/30 is day 61,
  // and the next date is 2023/03/03.
  cursor.cursor_day_of_year = static_cast<int16_t>(day_of_year);
  return cursor;
}

void advance_day(DateCursor& cursor) {
  cursor.cursor_day_of_year = checked_int16(cursor.cursor_day_of_year + 1.0, location::date_cursor);
  if (cursor.cursor_day_of_year > 365 + cursor.leap_flag) {
    cursor.cursor_year = checked_int16(cursor.cursor_year + 1.0, location::date_cursor);
    // The new year needs its own flag, because later month ends and the next year end depend on
    // it.
    cursor.leap_flag = leap_year_of(cursor.cursor_year).leap_flag;
    cursor.cursor_day_of_year = 1;
    cursor.cursor_month = 1;
    cursor.cursor_day = 1;
    return;
  }
  int month = 1;
  int month_end = 31;
  while (cursor.cursor_day_of_year > month_end) {
    ++month;
    // The year-end test above keeps this index at 13 or less. In a leap year, day 60 stops at
    // month 2, whose end is 59 + 1, and gives day 60 - 31 = 29.
    month_end = days_before_month[month + 1] + (month + 1 > 2 ? cursor.leap_flag : 0);
  }
  cursor.cursor_month = static_cast<int16_t>(month);
  int day = cursor.cursor_day_of_year - days_before_month[month];
  if (month > 2) day -= cursor.leap_flag;
  cursor.cursor_day = static_cast<int16_t>(day);
}

std::string cursor_date_text(const DateCursor& cursor) {
  return format_using(cursor.cursor_year, "####") + "/" + two_digit_text(cursor.cursor_month) +
         "/" + two_digit_text(cursor.cursor_day);
}
