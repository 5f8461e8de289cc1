/*
 * Builds and throws the Failure exception and puts its code into words. System error numbers and
 * out-of-range numbers are first mapped to the same set of codes, so one table serves the
 * diagnostic line for them all.
 */
#include "common/failure.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>

// what() holds only the code and location, as in "failure 61 at 1200"; the detail must be read
// from its own field.
Failure::Failure(int code_, int location_, std::string detail_)
    : std::runtime_error("failure " + std::to_string(code_) + " at " + std::to_string(location_)),
      code(code_),
      location(location_),
      detail(std::move(detail_)) {}

void fail(int code, int location, std::string detail) {
  throw Failure(code, location, std::move(detail));
}

int16_t checked_int16(double value, int location) {
  // Ties away from zero, as the integer fields took their values.
  double rounded = std::round(value);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. It
  // works on the rounded value (32767.4 passes, 32767.5 does not) and must precede the cast, which
  // is undefined out of range.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    // %.15g keeps the words short for a value such as 1E+99 (to_string writes 100 digits).
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    fail(failure_code::overflow, location,
         std::string("value ") + shown + " beyond a 16-bit integer");
  }
  return static_cast<int16_t>(rounded);
}

// Call it only after an error: 0 would also come out as a device error.
int failure_code_for_errno(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
      return failure_code::disk_full;
    case EROFS:
    case EACCES:
    case EPERM:
      return failure_code::disk_write_protected;
    case ENOENT:
      return failure_code::file_not_found;
    case ENAMETOOLONG:
    case EINVAL:
      return failure_code::bad_file_name;
    default:
      return failure_code::device_io_error;
  }
}

namespace {
struct FailureWords {
  int code;
  std::string_view words;
};
// Keep the count equal to the rows: a spare entry would be zero-filled and give code 0 empty words
// instead of "failure".
constexpr std::array<FailureWords, 15> failure_word_table = {{
    {failure_code::illegal_function_argument, "illegal function argument"},
    {failure_code::overflow, "overflow"},
    {failure_code::division_by_zero, "division by zero"},
    {failure_code::device_timeout, "device time-out"},
    {failure_code::device_fault, "device fault"},
    {failure_code::out_of_paper, "printer out of paper"},
    {failure_code::bad_file_number, "bad file number"},
    {failure_code::file_not_found, "file not found"},
    {failure_code::device_io_error, "device input/output error"},
    {failure_code::disk_full, "disk full"},
    {failure_code::input_past_end, "input past end of file"},
    {failure_code::bad_file_name, "bad file name"},
    {failure_code::disk_write_protected, "disk write-protected"},
    {failure_code::disk_not_ready, "disk not ready"},
    {failure_code::disk_media_error, "disk media error"},
}};
}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view failure_words(int code) {
  for (const FailureWords& entry : failure_word_table)
    if (entry.code == code) return entry.words;
  return "failure";
}

std::string failure_diagnostic(std::string_view program, const Failure& failure) {
  std::string line = std::string(program) + ": error " + std::to_string(failure.code) + " (" +
                     std::string(failure_words(failure.code)) + ") at line " +
                     std::to_string(failure.location);
  if (!failure.detail.empty()) line += ": " + failure.detail;
  return line;
}

bool is_missing_file_failure(const Failure& failure) {
  return failure.code == failure_code::bad_file_number ||
         failure.code == failure_code::file_not_found;
}
