// The rules by which a typed date answer (the starting and ending dates, and a date with
// its time of day at the given times) becomes a date, is asked for again, or is refused.
#pragma once

#include <string>
#include <string_view>

#include "velmar/calendar.h"

enum class DateAnswerOutcome {
  date,      // `date` (and `hours` for a time of day) hold the answer
  no_digit,  // the answer holds no digit: asked again on its row, with no message
  refused,   // `message` says why; asked again
};

struct DateAnswer {
  DateAnswerOutcome outcome = DateAnswerOutcome::date;
  ParsedDate date;
  double hours = 0;  // the time of day (hour + minutes / 60), given times only
  std::string_view message;
};

// Whether the answer's time of day is read (the given times) or not (the interval's dates).
enum class DateForm { date_only, date_and_time };

inline constexpr std::string_view use_date_form_message = "USE YYYY/MM/DD - RETYPE";
inline constexpr std::string_view use_date_time_form_message = "USE YYYY/MM/DD/HH:MM - RETYPE";
inline constexpr std::string_view date_field_range_message =
    "DATE FIELD NOT WITHIN -32768 TO 32767 - RETYPE";
inline constexpr std::string_view interval_too_long_message =
    "INTERVAL MORE THAN 1365 DAYS - RETYPE";

// Reads an answer, in this order:
//   1. no digit in it (blank included): no_digit;
//   2. an answer that opens with year, month and day written as below but with a year of
//      one or two digits (1/5/27) or of five or more: refused with the form's message
//      ("USE YYYY/MM/DD - RETYPE", or its form with the time at the given times), since
//      the year 1 or 27 is never the one meant; three or four digits stand as typed;
//   3. year, month and day written as 3 or 4 digits (with an optional sign), 1 or 2 and 1 or
//      2, separated by two "/" or two "-", blanks around; for a date and time, optionally
//      followed by "/", a blank or "T", the hour (1 or 2 digits) and optionally ":" and the
//      minutes (1 or 2 digits, decimals allowed): those fields, the month brought into
//      1..12 and the day counted on as in parse_date;
//   4. a last run of digits of three or more after any other character: refused;
//   5. otherwise the fixed columns of parse_date (and given_hours_of), a field beyond 16
//      bits (or minutes beyond a double) refused.
// An answer in the form YYYY/MM/DD(/HH:MM) gives what the fixed columns give.
DateAnswer read_date_answer(std::string_view typed, DateForm form);

// The time of day of a typed date and time by the fixed columns: the hour in characters 12
// and 13, the minutes from character 15 on, not rounded.
double given_hours_of(std::string_view given_text);
