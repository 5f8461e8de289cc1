// Delta T = TT - UT, the offset of Terrestrial Time from Universal Time, in seconds.
#pragma once

// For a decimal year, by the polynomial expressions of Espenak and Meeus (NASA's Five
// Millennium Canon of Solar Eclipses, 2006) for 1700-2150 and their long-term parabola
// -20 + 32 u^2 (u in centuries from 1820) outside that range.
double delta_t_seconds_of_year(double decimal_year);
