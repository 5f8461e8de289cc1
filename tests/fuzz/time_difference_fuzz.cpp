// Fuzz target: the "±H:MM" reader of velcon. Any answer gives a finite number of hours:
// H and M are each read from two characters, so |hours| stays within 99 + 99/60.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "velcon/time_difference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const double hours = time_difference_hours(answer);
  FUZZ_REQUIRE(std::isfinite(hours) && std::fabs(hours) <= 99 + 99.0 / 60, answer);
  return 0;
}
