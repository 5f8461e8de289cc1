// The local date of the machine, read once at start-up.
#pragma once

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

CivilDate local_date_today();
