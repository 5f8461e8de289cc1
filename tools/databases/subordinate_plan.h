// A subordinate station of a database turned into the answers of velcon's differences path:
// its reference's mean extremes over a fixed year, and the plan of time shifts and height
// ratios or differences that the derivation takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prediction/subordinate_derivation.h"
#include "stationfiles/station_file.h"
#include "tools/databases/database_lookup.h"
#include "tools/databases/database_station.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/time_offset.h"

// The year whose predicted extremes give a reference station's mean high and low water (or
// average maximum flood and ebb): fixed, so that an import is reproducible.
inline constexpr double mean_year_start_day = 2451544.5;  // 2000/01/01
inline constexpr double mean_year_days = 366;             // to 2000/12/31 inclusive

// One predicted extreme: hours from 00:00 of the start day (station time), the value in
// station units, and whether it is a high water or flood (else a low water or ebb). For a
// current station, only maxima above 0 (floods) and minima below 0 (ebbs) count.
struct PredictedExtreme {
  double hours = 0;
  double value = 0;
  bool high = false;
};
// The extremes of a station's predictions from `start_day_number` for `days` days, found as
// velmar finds them (node factors for the middle of the span).
std::vector<PredictedExtreme> predicted_extremes(const StationConstants& station,
                                                 double start_day_number, double days);

// Means of the predicted highs and lows (tide) or of the flood and ebb speeds (current,
// both as positive speeds) over the mean year.
struct ExtremeMeans {
  double high = 0;
  double low = 0;
};
ExtremeMeans mean_extremes(const StationConstants& station);

// Throws ImportError (nothing changed) for a subordinate station that cannot be imported:
// time differences 2.5 hours or more apart (the M4 term that represents unequal differences
// then outgrows M2), or a reference station that the open database lacks or whose units
// this system cannot hold.
void check_subordinate_importable(const DatabaseSubordinate& sub);

// Throws ImportError (nothing changed) for time differences 2.5 hours or more apart.
void refuse_far_apart_time_differences(const DatabaseSubordinate& sub);
// Why refuse_far_apart_time_differences refuses `sub`, or nothing when it does not (for a
// listing's mark).
std::optional<std::string> far_apart_time_differences(const DatabaseSubordinate& sub);
// A subordinate station as refusals name it: its name and its id ("#3000", or the world
// database's id).
std::string subordinate_label(const DatabaseSubordinate& sub);

// How the database's differences became velcon's answers.
struct SubordinatePlan {
  StationDifferences differences;
  bool ratio_heights = false;                        // tide stations: the range-ratio path
  double high_multiply = 1, low_multiply = 1;        // heights or speeds (0 in the database is 1)
  double high_add = 0, low_add = 0;                  // height differences, stored units
  double high_shift_hours = 0, low_shift_hours = 0;  // in station time (zone difference added)
  std::vector<std::string> notes;
};
// The plan for subordinate `sub` of the reference whose stored constants are `reference`
// (zone offsets in hours east; `metric` when heights are stored in metres). Throws
// ImportError for time differences 2.5 hours or more apart.
SubordinatePlan plan_subordinate(const DatabaseSubordinate& sub, const StationConstants& reference,
                                 const ExtremeMeans& reference_means, double subordinate_zone_hours,
                                 double reference_zone_hours, bool metric);
