// Angle constants and helpers of the harmonic engine, velmar and velcon: the one home of pi
// and of the degree-to-radian factor.
#pragma once

#include <numbers>

inline constexpr double pi = std::numbers::pi;
inline constexpr double two_pi = 2.0 * pi;        // radians in a full turn
inline constexpr double deg_to_rad = pi / 180.0;  // radians per degree

// x - floor(x/360)*360: in [0, 360], also for negative x; 360 for a negative x closer to 0
// than half a unit in the last place of 360 (about 3e-14: x/360 floors to -1 and x + 360
// rounds to 360), as the formula gives.
double reduce_degrees(double x_degrees);
// x - floor(x/2pi)*2pi: in [0, 2pi).
double reduce_radians(double x_radians);
// The angle whose tangent is a/b (a sine-like, b cosine-like), in (-pi/2, 3pi/2):
// atan(a/b) for b > 0, atan(a/b) + pi for b < 0, atan(a / 2e-35) for b exactly 0.
double quadrant_atan(double a, double b);
