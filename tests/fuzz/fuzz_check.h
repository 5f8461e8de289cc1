// What a fuzz target does when a property of the code under test does not hold: it says
// which property and the values involved, then aborts so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void fuzz_property_failed(const char* property, const std::string& details) {
  std::fprintf(stderr, "property failed: %s\n%s\n", property, details.c_str());
  std::abort();
}

#define FUZZ_REQUIRE(condition, details)                           \
  do {                                                             \
    if (!(condition)) fuzz_property_failed(#condition, (details)); \
  } while (false)
