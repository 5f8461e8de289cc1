#include "harmonic/angles.h"

#include <cmath>

double reduce_degrees(double x_degrees) {
  return x_degrees - std::floor(x_degrees / 360.0) * 360.0;
}

double reduce_radians(double x_radians) {
  return x_radians - std::floor(x_radians / two_pi) * two_pi;
}

double quadrant_atan(double a, double b) {
  // A cosine-like part of exactly 0 is taken as 2e-35, which gives almost +-pi/2 (and 0
  // for a = 0) instead of a division by zero.
  if (b == 0.0) return std::atan(a / 2e-35);
  if (b > 0.0) return std::atan(a / b);
  return std::atan(a / b) + pi;
}
