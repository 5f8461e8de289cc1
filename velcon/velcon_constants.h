// The program-wide constants of velcon: the day at which the constituent speeds of a derived
// station are taken (the angle constants live in harmonic/angles.h).
#pragma once

// Julian Day 2451544 (noon of 31 December 1999): the constituent speeds of a derived
// station are the element rates at this day, fixed and independent of the system date.
inline constexpr double speed_epoch_day = 2451544;
