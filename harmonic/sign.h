// The sign of a number as -1, 0 or +1 (0 also for a value that is not a number).
#pragma once

inline int sign_of(double x) { return (x > 0) - (x < 0); }
