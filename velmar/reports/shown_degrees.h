// Angles as the element display and the factor table show them: the engine's radians in
// degrees.
#pragma once

#include <numbers>

// The radian value divided by the degree factor pi/180.
inline double shown_degrees(double radians) { return radians / (std::numbers::pi / 180.0); }
