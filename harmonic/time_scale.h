// The time scale of predictions: days are Julian day numbers, times within a case are hours
// from 00:00 of its start day.
#pragma once

inline constexpr double hours_per_day = 24.0;
inline constexpr double minutes_per_hour = 60.0;
