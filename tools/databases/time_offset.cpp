/*
 * Unpacks the database's hour-and-minute integers and writes hours as signed clock text.
 */
#include "tools/databases/time_offset.h"

#include <cmath>
#include <cstdio>

#include "harmonic/time_scale.h"

double database_offset_hours(int hours_and_minutes) {
  // Integer division truncates toward zero, so both parts keep the sign: -130 gives -1 and -30.
  return hours_and_minutes / 100 + (hours_and_minutes % 100) / minutes_per_hour;
}

std::string signed_hours_text(double hours) {
  // Rounding before the split lets minutes carry: 1.9999 hours is 120 minutes, "+2:00".
  const long minutes = std::lround(std::fabs(hours) * minutes_per_hour);
  char text[32];
  std::snprintf(text, sizeof text, "%c%ld:%02ld", hours < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}
