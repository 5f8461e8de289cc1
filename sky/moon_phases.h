// The instants of the Moon's four principal phases, when the excess of the Moon's apparent
// geocentric longitude over the Sun's is 0, 90, 180 or 270 degrees, after Meeus,
// Astronomical Algorithms, 2nd ed., ch. 49 (a few seconds from the full theories).
#pragma once

#include <vector>

enum class MoonPhase { new_moon, first_quarter, full_moon, last_quarter };

struct MoonPhaseEvent {
  MoonPhase phase;
  double utc_seconds;
};

// The Julian Ephemeris Day of the phase of lunation `k` (an integer for a new moon, +0.25
// for the first quarter, +0.5 full, +0.75 last quarter; k = 0 is the new moon of
// 2000 January 6), Meeus formulas 49.1-49.7 with their periodic and planetary terms.
double moon_phase_jde(double k);

// Every principal phase in [start, end), in time order.
std::vector<MoonPhaseEvent> moon_phases(double start_utc, double end_utc);
