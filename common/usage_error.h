// A request a program cannot take as asked (a bad option, date, step, zone, datum or unit, or
// a station without what the request needs): one line for standard error, status 2.
#pragma once

#include <stdexcept>

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
