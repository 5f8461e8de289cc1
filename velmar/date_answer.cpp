#include "velmar/date_answer.h"

#include <cmath>
#include <optional>

#include "common/failure.h"
#include "common/number_scanner.h"
#include "harmonic/time_scale.h"

namespace {

// The location given to the fixed-column reading: its overflow is caught here and turned
// into a refusal, so the number is never reported.
constexpr int refused_here = 0;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cursor over the answer for the one written form.
struct FormReader {
  std::string_view text;
  std::size_t at = 0;

  // A run of digits of `fewest` to `most` digits (what follows a run in the form is never
  // a digit, so the whole run is taken or the form does not match).
  std::optional<std::string_view> digits(std::size_t fewest, std::size_t most) {
    const std::size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    const std::size_t count = at - first;
    if (count < fewest || count > most) return std::nullopt;
    return text.substr(first, count);
  }
  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  bool only_blanks_left() const {
    for (std::size_t i = at; i < text.size(); ++i)
      if (!is_space(text[i])) return false;
    return true;
  }
};

int whole_number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The fields of the written form, or nothing when the answer is not in it.
struct FormFields {
  int year = 0, month = 0, day = 0;
  double hours = 0;
};

// The year, month and day that open an answer written in the form, with the year's digits
// counted whatever their number, and the reader left after the day; nothing when the answer
// does not open so.
struct FormOpening {
  FormFields fields;
  std::size_t year_digits = 0;
  FormReader rest;
};

std::optional<FormOpening> form_opening(std::string_view typed) {
  FormReader r{typed};
  while (r.at < typed.size() && is_space(typed[r.at])) ++r.at;
  int sign = 1;
  if (r.take('-')) {
    sign = -1;
  } else {
    (void)r.take('+');
  }
  const auto year = r.digits(1, std::string_view::npos);
  if (!year || r.at >= typed.size()) return std::nullopt;
  const char separator = typed[r.at];
  if (separator != '/' && separator != '-') return std::nullopt;
  ++r.at;
  const auto month = r.digits(1, 2);
  if (!month || !r.take(separator)) return std::nullopt;
  const auto day = r.digits(1, 2);
  if (!day) return std::nullopt;
  // A year beyond four digits is only counted, never read: it is refused before any use.
  const int year_value = year->size() <= 4 ? whole_number(*year) : 0;
  return FormOpening{
      {sign * year_value, whole_number(*month), whole_number(*day), 0}, year->size(), r};
}

// A year written with fewer than three or more than four digits in the form: 1/5/27 would
// be the year 1 and 20271/1/5 no year at all, where the typist meant a year of this era.
// Three digits are taken as typed (999/1/1), like four (0027/1/5).
bool year_of_another_era(std::string_view typed) {
  const auto opening = form_opening(typed);
  return opening && (opening->year_digits < 3 || opening->year_digits > 4);
}

std::optional<FormFields> form_fields(std::string_view typed, DateForm form) {
  auto opening = form_opening(typed);
  if (!opening) return std::nullopt;
  FormFields fields = opening->fields;
  FormReader& r = opening->rest;
  if (r.only_blanks_left()) return fields;
  if (form != DateForm::date_and_time) return std::nullopt;
  if (!(r.take('/') || r.take(' ') || r.take('T'))) return std::nullopt;
  const auto hour = r.digits(1, 2);
  if (!hour) return std::nullopt;
  double minutes = 0;
  if (r.take(':')) {
    const std::size_t first = r.at;
    if (!r.digits(1, 2)) return std::nullopt;
    if (r.take('.') && !r.digits(1, std::string_view::npos)) return std::nullopt;
    minutes = scan_number(typed.substr(first, r.at - first), {}).value_or(0);
  }
  if (!r.only_blanks_left()) return std::nullopt;
  fields.hours = whole_number(*hour) + minutes / minutes_per_hour;
  return fields;
}

bool has_digit(std::string_view typed) {
  for (char c : typed)
    if (is_digit(c)) return true;
  return false;
}

// True when the answer's last run of digits follows some other character and holds three
// or more digits: a year typed last (12/26/2026), which the fixed columns would misread.
bool ends_in_long_digit_run(std::string_view typed) {
  std::size_t end = typed.size();
  while (end > 0 && !is_digit(typed[end - 1])) --end;
  std::size_t first = end;
  while (first > 0 && is_digit(typed[first - 1])) --first;
  return first > 0 && end - first >= 3;
}

}  // namespace

double given_hours_of(std::string_view given_text) {
  const auto characters_from = [&](std::size_t first, std::size_t count) {
    if (given_text.size() < first) return std::string_view{};
    return given_text.substr(first - 1, count);
  };
  const double hour = date_field_value(characters_from(12, 2));
  const double minutes = date_field_value(characters_from(15, std::string_view::npos));
  return hour + minutes / minutes_per_hour;
}

DateAnswer read_date_answer(std::string_view typed, DateForm form) {
  DateAnswer answer;
  if (!has_digit(typed)) {
    answer.outcome = DateAnswerOutcome::no_digit;
    return answer;
  }
  if (year_of_another_era(typed)) {
    answer.outcome = DateAnswerOutcome::refused;
    answer.message =
        form == DateForm::date_and_time ? use_date_time_form_message : use_date_form_message;
    return answer;
  }
  if (const auto fields = form_fields(typed, form)) {
    answer.date = date_of_fields(fields->year, fields->month, fields->day, refused_here);
    answer.hours = fields->hours;
    return answer;
  }
  if (ends_in_long_digit_run(typed)) {
    answer.outcome = DateAnswerOutcome::refused;
    answer.message =
        form == DateForm::date_and_time ? use_date_time_form_message : use_date_form_message;
    return answer;
  }
  try {
    answer.date = parse_date(typed, refused_here);
  } catch (const Failure& failure) {
    if (failure.code != failure_code::overflow) throw;
    answer.outcome = DateAnswerOutcome::refused;
    answer.message = date_field_range_message;
    return answer;
  }
  if (form == DateForm::date_and_time) {
    answer.hours = given_hours_of(typed);
    // Minutes beyond the range of a double leave no time of day to evaluate at.
    if (!std::isfinite(answer.hours)) {
      answer.outcome = DateAnswerOutcome::refused;
      answer.message = date_field_range_message;
    }
  }
  return answer;
}
