/*
 * Turns ISO-style date and time text into seconds with plain integer calendar arithmetic and no
 * library clock. The scanners take a position by reference, move it past what they matched and
 * return nothing on a mismatch. The public readers trim the text, run the scanners in turn and
 * accept the result only when every character is accounted for. Text after a time must read as an
 * offset, which is returned beside the clock seconds and not applied to them, so the caller
 * subtracts it to reach UTC.
 */
#include "analysis/reading_time.h"

#include <cctype>
#include <string>

namespace {

// Reads 1 to `most` digits at `at`; nothing when there are none.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t most) {
  // The callers ask for at most 4 digits, so the value cannot overflow an int. A caller that needs
  // an exact width compares `at` with where it started.
  std::size_t begin = at;
  int value = 0;
  while (at < text.size() && at - begin < most &&
         std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == begin) return std::nullopt;
  return value;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` indexes the table, so it must already lie in 1..12.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The date at `at` (YYYY-MM-DD or YYYY/MM/DD, one separator throughout), as days.
std::optional<long> date_at(std::string_view text, std::size_t& at) {
  const std::size_t year_begin = at;
  const auto year = digits(text, at, 4);
  // The year needs all four digits, while month and day may have one: "2019-8-5" reads, "19-08-05"
  // does not.
  if (!year || at - year_begin != 4 || at >= text.size()) return std::nullopt;
  const char separator = text[at];
  if (separator != '-' && separator != '/') return std::nullopt;
  ++at;
  const auto month = digits(text, at, 2);
  if (!month || at >= text.size() || text[at] != separator) return std::nullopt;
  ++at;
  const auto day = digits(text, at, 2);
  // The month's range is tested before days_in_month uses it as an index. 2020-02-29 passes and
  // 2019-02-29 is refused.
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
    return std::nullopt;
  return days_from_civil(*year, *month, *day);
}

// The time at `at` (HH:MM[:SS[.fff]]), as seconds since 00:00.
std::optional<double> time_at(std::string_view text, std::size_t& at) {
  const auto hour = digits(text, at, 2);
  if (!hour || at >= text.size() || text[at] != ':') return std::nullopt;
  ++at;
  const std::size_t minute_begin = at;
  const auto minute = digits(text, at, 2);
  // The hour may have one digit but the minutes need two: "7:05" reads, "7:5" does not.
  if (!minute || at - minute_begin != 2 || *hour > 23 || *minute > 59) return std::nullopt;
  double seconds = *hour * 3600.0 + *minute * 60.0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    const std::size_t second_begin = at;
    const auto second = digits(text, at, 2);
    if (!second || at - second_begin != 2 || *second > 59) return std::nullopt;
    seconds += *second;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      // Each digit weighs a tenth of the one before, so ".25" adds 0.2 and then 0.05; the number
      // of digits is not limited.
      double scale = 0.1;
      std::size_t fraction_begin = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        seconds += (text[at] - '0') * scale;
        scale *= 0.1;
        ++at;
      }
      if (at == fraction_begin) return std::nullopt;
    }
  }
  return seconds;
}

}  // namespace

long days_from_civil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil: eras of 400 years, March-based years.
  const int y = year - (month <= 2 ? 1 : 0);
  // Subtracting 399 makes the division round down for negative years: year -1 falls in era -1, not
  // 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Counting months from March as 0 puts February last, so a leap day falls at the year's end and
  // shifts no other month.
  const int mp = month + (month > 2 ? -3 : 9);
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives era 4 and day 135080 of it: 584388 + 135080 - 719468 = 0.
  return static_cast<long>(era) * 146097 + doe - 719468;
}

CivilDate civil_from_days(long days) {
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Taking out the leap days first keeps the last day of a leap year from being counted into the
  // next year.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::optional<int> read_offset_seconds(std::string_view text) {
  text = trimmed(text);
  if (text == "Z" || text == "z") return 0;
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  std::size_t at = 1;
  const std::size_t hour_begin = at;
  const auto hour = digits(text, at, 2);
  if (!hour || *hour > 14) return std::nullopt;
  int minute = 0;
  if (at < text.size()) {
    // With a colon the hour may have one digit, as in "+5:30". "+530" fails earlier, because its
    // hour is read as 53.
    if (text[at] == ':')
      ++at;
    else if (at - hour_begin != 2)
      return std::nullopt;  // "+0530" needs two hour digits
    const std::size_t minute_begin = at;
    const auto m = digits(text, at, 2);
    if (!m || at - minute_begin != 2 || *m > 59) return std::nullopt;
    minute = *m;
  }
  if (at != text.size()) return std::nullopt;
  // The sign covers the minutes too: "-05:30" is -19800, not -16200.
  return sign * (*hour * 3600 + minute * 60);
}

std::optional<ReadTime> read_date_time(std::string_view text) {
  text = trimmed(text);
  std::size_t at = 0;
  const auto day = date_at(text, at);
  if (!day) return std::nullopt;
  if (at < text.size() && (text[at] == 'T' || text[at] == 't')) {
    ++at;
  } else {
    const std::size_t blanks = at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == blanks) return std::nullopt;  // a date alone is no instant
  }
  const auto seconds = time_at(text, at);
  if (!seconds) return std::nullopt;
  ReadTime read;
  read.clock_seconds = static_cast<double>(*day) * 86400.0 + *seconds;
  // `at` may equal the text's size here, for which substr gives an empty view.
  const std::string_view rest = trimmed(text.substr(at));
  if (!rest.empty()) {
    read.offset_seconds = read_offset_seconds(rest);
    if (!read.offset_seconds) return std::nullopt;
  }
  return read;
}

std::optional<double> read_date(std::string_view text) {
  text = trimmed(text);
  std::size_t at = 0;
  const auto day = date_at(text, at);
  if (!day || at != text.size()) return std::nullopt;
  return static_cast<double>(*day) * 86400.0;
}

std::optional<ReadTime> read_time_of_day(std::string_view text) {
  text = trimmed(text);
  std::size_t at = 0;
  const auto seconds = time_at(text, at);
  if (!seconds) return std::nullopt;
  ReadTime read;
  // This counts from midnight only; a caller with a separate date column adds the seconds from
  // read_date.
  read.clock_seconds = *seconds;
  const std::string_view rest = trimmed(text.substr(at));
  if (!rest.empty()) {
    read.offset_seconds = read_offset_seconds(rest);
    if (!read.offset_seconds) return std::nullopt;
  }
  return read;
}
