// Calendar of velmar: typed dates to day numbers (Julian date of 00:00, Gregorian calendar
// for every year), leap years, and the reports' running date cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// days_before_month[m] for m = 1..13 (index 0 unused): days of a common year before month m.
inline constexpr int16_t days_before_month[14] = {0,   0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334, 365};

struct LeapYear {
  int16_t leap_flag = 0;
  // Whole 400-, 100-, 4- and 1-year cycles between the start of year 1 and the start of
  // the year (floor divisions, so years before 1 count negative cycles).
  double q400 = 0, q100 = 0, q4 = 0, r4 = 0;
};
LeapYear leap_year_of(int year);

struct ParsedDate {
  double parsed_day_number = 0;
  int16_t parsed_year = 0, parsed_month = 0, parsed_day = 0;
  int16_t leap_flag = 0;
};

// The value of characters first..last (1-based, inclusive) of a text: the decimal number
// they begin with, rounded to an integer and held as 16 bits (Failure 6 at `location`
// beyond -32768..32767). Leading blanks skipped; no digits give 0.
int16_t read_date_field(std::string_view text, int first, int last, int location);
// The value of a date or time field's characters, not rounded: the decimal number they
// begin with (leading blanks skipped; the number stops at the first character that cannot
// continue it, an exponent letter without digits after it included), 0 when they begin
// with none.
double date_field_value(std::string_view characters);

// The date of a year, month and day: the month brought into 1..12 by moving whole years
// (Failure 6 at `location` when the year leaves 16 bits); the day counted on without a check
// against the month's length.
ParsedDate date_of_fields(int year, int month, int day, int location);
// The fixed columns of a typed date: year in characters 1..4, month 6..7, day 9..10, each
// read by read_date_field, then date_of_fields.
ParsedDate parse_date(std::string_view typed, int location);

struct DateCursor {
  int16_t cursor_year = 0, cursor_month = 0, cursor_day = 0, cursor_day_of_year = 0;
  int16_t leap_flag = 0;
};

// The cursor on the starting date of the case.
DateCursor reset_cursor(const ParsedDate& start);
void advance_day(DateCursor& cursor);
// A month, day, hour or minute as two digits: a leading zero below 10, otherwise the last
// two digits of the number (a day typed as -5 gives "-5").
std::string two_digit_text(int value);
// The date of the cursor as YYYY/MM/DD, the year in "####" ("2024/07/04", " 999/01/01").
std::string cursor_date_text(const DateCursor& cursor);
