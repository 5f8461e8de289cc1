// Importing a subordinate station of the database: its differences from its reference
// station turned into the answers of velcon's differences path, the station derived by the
// derivation velcon uses from the reference's constants as its data file reads back, stored in
// layout D, and its predictions compared with the reference's moved by the differences.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prediction/subordinate_derivation.h"
#include "stationfiles/station_file.h"
#include "tools/velimport/database_station.h"
#include "tools/velimport/harmonic_database.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/time_offset.h"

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

// The comparison of a derived station with its reference's extremes moved by the time
// differences and scaled by the ratios (or shifted by the height differences), over a month.
// Each moved reference extreme is paired with the derived station's nearest extreme of the
// same kind within `pairing_window_hours`; one with none there is counted as unpaired (the
// derived curve lacks it, as where a small diurnal inequality's extremes vanish).
inline constexpr double pairing_window_hours = 3;
struct Agreement {
  int compared = 0;  // paired extremes
  int unpaired = 0;
  double median_minutes = 0, largest_minutes = 0;  // |time difference|
  double median_height = 0, largest_height = 0;    // |height or speed difference|, stored units
};
inline constexpr double agreement_start_day = 2451544.5;  // January 2000
inline constexpr double agreement_days = 31;
Agreement compare_with_reference(const StationConstants& derived, const StationConstants& reference,
                                 const SubordinatePlan& plan);

struct SubordinateOutcome {
  ImportOutcome import;
  int reference_record = -1;
  std::string reference_name_utf8;
  SubordinatePlan plan;
  Agreement agreement;
  int station_kind = 0;
};
// Imports subordinate `sub` into the current directory (its reference read from the open
// database). Throws ImportError for a refusal (nothing changed) and Failure when a file
// cannot be read or written.
SubordinateOutcome import_subordinate(const DatabaseSubordinate& sub,
                                      const std::optional<std::string>& as_name, bool metric,
                                      const std::string& record_name_suffix);
// The same for a subordinate whose reference station is given (from a database other than
// the open one); sub.reference_record is only reported.
SubordinateOutcome import_subordinate_of(const DatabaseSubordinate& sub,
                                         const DatabaseStation& reference_station,
                                         const std::optional<std::string>& as_name, bool metric,
                                         const std::string& record_name_suffix);
