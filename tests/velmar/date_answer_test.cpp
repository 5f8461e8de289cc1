// The rules of a typed date answer: the written form with its one- and two-digit fields and
// a time of day, the answers asked for again and the refusals, and the fixed columns for
// everything else. Day numbers come from the Fliegel and Van Flandern formula for the Julian
// day number (Communications of the ACM 11, 1968), a method of its own.
#include "velmar/date_answer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

double fliegel_day_number(long y, long m, long d) {
  const long jdn = (1461 * (y + 4800 + (m - 14) / 12)) / 4 +
                   (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
                   (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
  return static_cast<double>(jdn) - 0.5;
}

using O = DateAnswerOutcome;

struct AnswerCase {
  std::string typed;
  DateForm form;
  O outcome;
  double day_number = 0;  // for a date
  double hours = 0;       // for a date and time
  std::string_view message = {};
};

TEST(DateAnswer, EachRuleGivesItsDateOrRefusal) {
  const DateForm d = DateForm::date_only;
  const DateForm t = DateForm::date_and_time;
  const double jul_4 = fliegel_day_number(2024, 7, 4);
  const std::vector<AnswerCase> cases = {
      // The written form: one- and two-digit fields, "/" or "-", blanks around.
      {"2024/07/04", d, O::date, jul_4},
      {"2024/7/4", d, O::date, jul_4},
      {"  2024-7-04 ", d, O::date, jul_4},
      {"2026/1/5", d, O::date, fliegel_day_number(2026, 1, 5)},
      {"+2024/7/4", d, O::date, jul_4},
      {"999/1/1", d, O::date, fliegel_day_number(999, 1, 1)},
      {"-005/1/1", d, O::date, fliegel_day_number(-5, 1, 1)},
      {"0027/1/5", d, O::date, fliegel_day_number(27, 1, 5)},
      // A year of one or two digits, or of five or more, is refused: 1/5/27 is not the year 1.
      {"1/5/27", d, O::refused, 0, 0, use_date_form_message},
      {"27/1/5", d, O::refused, 0, 0, use_date_form_message},
      {" 27-01-05 ", d, O::refused, 0, 0, use_date_form_message},
      {"-5/1/1", d, O::refused, 0, 0, use_date_form_message},
      {"20271/1/5", d, O::refused, 0, 0, use_date_form_message},
      {"+12345/01/05", d, O::refused, 0, 0, use_date_form_message},
      {"27/1/5/7:22", d, O::refused, 0, 0, use_date_form_message},
      {"1/5/27 14:30", t, O::refused, 0, 0, use_date_time_form_message},
      // Today's arithmetic: the month counted on by years, the day from the month's start.
      {"2024/13/1", d, O::date, fliegel_day_number(2025, 1, 1)},
      {"2024/2/45", d, O::date, fliegel_day_number(2024, 3, 16)},
      {"2024/0/10", d, O::date, fliegel_day_number(2023, 12, 10)},
      // Mixed separators are not the form: read by the fixed columns (month "7-", day "4").
      {"2024/7-4", d, O::date, fliegel_day_number(2024, 6, 30)},
      // No digit: asked again, whatever else is typed.
      {"", d, O::no_digit},
      {"TOMORROW", d, O::no_digit},
      {"//", t, O::no_digit},
      // A last run of three or more digits after a separator: a year typed last.
      {"12/26/2026", d, O::refused, 0, 0, use_date_form_message},
      {"12-26-2026", d, O::refused, 0, 0, use_date_form_message},
      {"1E999", d, O::refused, 0, 0, use_date_form_message},
      {"12/26/2026", t, O::refused, 0, 0, use_date_time_form_message},
      {"1993/05/03/14:305", t, O::refused, 0, 0, use_date_time_form_message},
      // A run of digits that starts the answer is read by the fixed columns.
      {"20240704", d, O::date, fliegel_day_number(2029, 9, 30)},  // month "70", day ""
      // A field beyond 16 bits, by the fixed columns.
      {"1E9/01/01", d, O::refused, 0, 0, date_field_range_message},
      {"4E4/01/01", t, O::refused, 0, 0, date_field_range_message},
      {"1993/05/03/14:1E999x5", t, O::refused, 0, 0, date_field_range_message},
      // A time of day after "/", a blank or "T"; minutes with decimals.
      {"2026/12/26/7:22", t, O::date, fliegel_day_number(2026, 12, 26), 7 + 22 / 60.0},
      {"1993/5/3 14:30.5", t, O::date, fliegel_day_number(1993, 5, 3), 14 + 30.5 / 60},
      {"1993-05-03T14", t, O::date, fliegel_day_number(1993, 5, 3), 14},
      {"1993/05/03", t, O::date, fliegel_day_number(1993, 5, 3), 0},
      {"1993/05/03/14:30", t, O::date, fliegel_day_number(1993, 5, 3), 14.5},
      // A time of day is not the date form of the interval's dates: fixed columns.
      {"2026/12/26/7:22", d, O::date, fliegel_day_number(2026, 12, 26)},
      // Two blanks before the hour are not the form: the fixed columns read hour " 1".
      {"1993/05/03  14:30", t, O::date, fliegel_day_number(1993, 5, 3), 1},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"" + (c.form == t ? " (with time)" : ""));
    const DateAnswer got = read_date_answer(c.typed, c.form);
    EXPECT_EQ(got.outcome, c.outcome);
    if (c.outcome == O::date) {
      EXPECT_EQ(got.date.parsed_day_number, c.day_number);
      EXPECT_DOUBLE_EQ(got.hours, c.hours);
    }
    if (c.outcome == O::refused) {
      EXPECT_EQ(got.message, c.message);
    }
  }
}

// Every answer in the form YYYY/MM/DD (and YYYY/MM/DD/HH:MM) gives what the fixed columns
// give: the fields, the leap flag and the time of day.
TEST(DateAnswer, TheFourTwoTwoFormGivesWhatTheFixedColumnsGive) {
  int mismatches = 0;
  for (int y : {1, 999, 1582, 1900, 1999, 2000, 2024, 2100, 9999}) {
    for (int m = 0; m <= 14; ++m) {
      for (int day = 0; day <= 40; day += 3) {
        char text[40];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d/%02d:%02d.5", y, m, day, (m * 7) % 24,
                      day % 60);
        const DateAnswer got = read_date_answer(text, DateForm::date_and_time);
        const ParsedDate want = parse_date(text, 1);
        if ((got.outcome != O::date || got.date.parsed_day_number != want.parsed_day_number ||
             got.date.parsed_year != want.parsed_year ||
             got.date.parsed_month != want.parsed_month || got.date.parsed_day != want.parsed_day ||
             got.date.leap_flag != want.leap_flag || got.hours != given_hours_of(text)) &&
            ++mismatches <= 5)
          ADD_FAILURE() << text;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
