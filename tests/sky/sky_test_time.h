// Calendar instants for the sky tests: a UTC date and time as seconds since 1970.
#pragma once

#include <chrono>

inline double utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, double s = 0.0) {
  using namespace std::chrono;
  const sys_days date{year{y} / month{mo} / day{d}};
  return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + h * 3600.0 + mi * 60.0 +
         s;
}
