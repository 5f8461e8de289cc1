// The database's time offsets: hours x 100 + minutes turned into hours, and hours shown as a
// signed "H:MM" text in velimport's messages.
#pragma once

#include <string>

// Hours of a database time offset, hours x 100 + minutes with the sign applying to both
// (-130 is -1.5 hours).
double database_offset_hours(int hours_and_minutes);

// "+1:05" for 1 hour 5 minutes, "-0:30" for -0.5 hours, "+0:00" for 0: the sign, the whole
// hours and the minutes rounded to the nearest one.
std::string signed_hours_text(double hours);
