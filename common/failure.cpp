#include "common/failure.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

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
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    // %.15g keeps the words short for a value such as 1E+99 (to_string writes 100 digits).
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    fail(failure_code::overflow, location,
         std::string("value ") + shown + " beyond a 16-bit integer");
  }
  return static_cast<int16_t>(rounded);
}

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
