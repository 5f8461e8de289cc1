// The local date of the machine, read once at start-up.
#pragma once

#include <string>

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

CivilDate local_date_today();

// The date as the programs' title lines show it, "YYYY-MM-DD".
std::string date_text_of(const CivilDate& date);
