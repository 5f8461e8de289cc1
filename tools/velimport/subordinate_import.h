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
#include "tools/databases/database_station.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/subordinate_plan.h"
#include "tools/velimport/station_import.h"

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
