// The program-wide constants of velcon: the angle conversion and the day at which the
// constituent speeds of a derived station are taken.
#pragma once

#include <cmath>

inline const double velcon_pi = 4 * std::atan(1.0);
inline const double deg_to_rad = velcon_pi / 180;

// Julian Day 2451544 (noon of 31 December 1999): the constituent speeds of a derived
// station are the element rates at this day, fixed and independent of the system date.
inline constexpr double speed_epoch_day = 2451544;
