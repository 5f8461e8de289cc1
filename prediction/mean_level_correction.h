// The mean level correction of a station derived by range ratios: the mean of high and low
// water relative to Z0 (M2 with the effect of M4 and M6, allowances for S2 and the
// diurnal constituents) less a diurnal-inequality term.
#pragma once

#include "stationfiles/station_file.h"

// A root x (degrees, not reduced) of f(x) = sin x - J*K*R*sin(phi - K*x), found by a scan
// upward from -90 degrees in steps of 10 until f changes sign (or is exactly 0), then by
// a damped Newton iteration whose every step is at most 0.6 times the one before.
// J = +1 (high water) or -1 (low water), K = 2 (M4) or 3 (M6), R the amplitude ratio,
// phi_degrees the phase of the overtide relative to M2.
double solve_phase(int J, int K, double R, double phi_degrees);

// The value subtracted from the typed mean tide level to give Z0, in station units, from
// the amplitudes and minus-epochs (degrees) of M2, S2, K1, M4, O1 and M6. A zero M2 or K1
// amplitude is failure 11 (division by zero).
double mean_level_correction(const StationConstants& station);
