/*
 * Reads the clock as a local calendar date and formats dates as text.
 */
#include "common/system_date.h"

#include <cstdio>
#include <ctime>

CivilDate local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return CivilDate{1970, 1, 1};
  // A tm_year of 124 and tm_mon of 0 give 2024 and 1.
  return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string date_text_of(const CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}
