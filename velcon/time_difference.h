// The "±H:MM" reader: a typed time difference of a subordinate station turned into hours.
#pragma once

#include <string_view>

// Hours from a "±H:MM" answer: H is the value of its first two characters (the number they
// begin with, 0 when none), M that of its last two; a leading "-" gives H - M/60, anything else H +
// M/60. "+0:45" is 0.75, "-1:30" is -1.5, "12:30" is 12.5; "-12:30" is -1.5 (after a sign only one
// hour digit is read); a bare "1" is 1 + 1/60 (the same character is both H and M); an empty answer
// is 0.
double time_difference_hours(std::string_view answer);
