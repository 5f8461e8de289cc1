// A failure: the numeric failure code and the location number of the step that failed.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Failure codes shared by both programs (the PC BASIC error numbers the programs report).
namespace failure_code {
inline constexpr int illegal_function_argument = 5;
inline constexpr int overflow = 6;
inline constexpr int division_by_zero = 11;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int disk_write_protected = 70;  // velcon only
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
}  // namespace failure_code

// Thrown by every operation that fails; caught by the one handler of each program.
// `detail` names the failure in words (file and system reason) for standard error.
struct Failure : std::runtime_error {
  int code;
  int location;
  std::string detail;
  Failure(int code_, int location_, std::string detail_ = {});
};

[[noreturn]] void fail(int code, int location, std::string detail = {});

// The failure code in words ("disk full"), "failure" for a code without words.
std::string_view failure_words(int code);

// The one diagnostic line of every program for a failure, for standard error:
// "PROGRAM: error CODE (WORDS) at line LOCATION: DETAIL".
std::string failure_diagnostic(std::string_view program, const Failure& failure);

// True for the failures that mean "no such file to open" (codes 52 and 53): a missing list or
// station file that the dialogues answer with a message of their own.
bool is_missing_file_failure(const Failure& failure);

// Converts a value to a 16-bit signed integer the way the programs' integer fields take
// it: rounded to the nearest whole number (ties away from zero); a value outside
// -32768..32767, or not a number, is failure 6 (overflow) at `location`.
int16_t checked_int16(double value, int location);

// Failure code for a system error number met while reading or writing a file
// (ENOSPC 61, EROFS 70, EACCES/EPERM 70, EIO 57, ENOENT 53, ENAMETOOLONG/EINVAL 64,
// anything else 57).
int failure_code_for_errno(int error_number);
