/*
 * Formats through snprintf into 64 bytes, keeping at most 63 characters.
 */
#include "tools/databases/fixed_decimals.h"

#include <cstdio>

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}
