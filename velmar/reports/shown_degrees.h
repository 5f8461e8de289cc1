// Angles as the element display and the factor table show them: the engine's radians in
// degrees.
#pragma once

#include "harmonic/angles.h"

// The radian value divided by the degree factor pi/180.
inline double shown_degrees(double radians) { return radians / deg_to_rad; }
