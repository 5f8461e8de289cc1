/*
 * Turns a finished import into lines on std::cout, opened by the station's name and record label.
 * report_import and report_subordinate each print what is particular to their sort of station,
 * then both hand the time zone and the import's outcome to report_zone_and_store and end with the
 * outcome's notes. Nothing is decided or stored here: file name, zone, differences and agreement
 * are read from the outcome, so a report makes sense only after the import has filled it. Z0 is
 * the one figure converted here, since the database station still holds it in its own units.
 */
#include "tools/velimport/import_report.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/exit_guard.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/lower_case.h"
#include "common/number_scanner.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/stop_signals.h"
#include "common/version.h"
#include "tools/databases/database_check.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/station_conversion.h"
#include "tools/databases/time_offset.h"
#include "tools/velimport/great_circle.h"
#include "tools/velimport/neaps_import.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/station_listing.h"
#include "tools/velimport/subordinate_import.h"

namespace {

// Units of unknown kind count as kind 0, so in metric they read as metres. With metric set, "feet"
// of kind 0 gives "metres (METRIC, from feet)"; without it the database's own word comes first and
// its description follows in brackets.
std::string units_description(const std::string& level_units, bool metric) {
  if (!metric) return level_units + " (" + units_word_of(level_units) + ")";
  const auto kind = station_kind_of_units(level_units).value_or(0);
  return std::string(kind == 0 ? "metres" : "metres per second") + " (METRIC, from " + level_units +
         ")";
}

// A negative value brings its own minus from fixed, so only the plus has to be added; zero gets
// one too. The sign is taken before rounding.
std::string signed_fixed(double value, int decimals) {
  return (value < 0 ? "" : "+") + fixed(value, decimals);
}

}  // namespace

// The lines of an import's report that say which local time the epochs now refer to and
// where the station was stored.
void report_zone_and_store(const std::string& time_zone, const ImportOutcome& outcome) {
  // A zone may come with a leading colon, as POSIX allows in TZ: ":America/New_York" prints as
  // "America/New_York". The empty test must stay first, because front() on an empty string is
  // undefined.
  std::string zone = time_zone;
  if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
  // Two decimals keep zones off the whole hour exact: -3.5 gives UTC-3.50 and 5.75 gives UTC+5.75.
  std::cout << "  times in local standard time of " << zone << ", UTC"
            << (outcome.local_zone_hours < 0 ? "" : "+") << fixed(outcome.local_zone_hours, 2)
            << "\n";
  std::cout << "  stored in " << outcome.file_name << "; "
            << (outcome.record_added ? "added to STALIST.T&C" : "already listed in STALIST.T&C")
            << "\n";
}

void report_import(const DatabaseStation& station, const ImportOutcome& outcome, bool metric) {
  const int kind = station_kind_of_units(station.level_units).value_or(0);
  std::cout << station.name_utf8 << " (" << record_label(station.record_number) << ")\n";
  std::cout << "  " << kind_words(kind) << " station, "
            << units_description(station.level_units, metric) << ", ";
  if (kind == 0) {
    // The offset is in the database's level units, so it is multiplied by the factor for those
    // units only in a metric report; otherwise the factor is 1.
    std::cout << "Z0 "
              << fixed(station.datum_offset * (metric ? metric_factor(station.level_units) : 1), 3)
              << " above " << station.datum_name;
  } else {
    std::cout << "permanent current Z0 "
              << fixed(station.datum_offset * (metric ? metric_factor(station.level_units) : 1), 3)
              << (metric ? " m/s" : " knots");
    // A current's Z0 is a steady flow, not a height above a datum, so the datum is mentioned only
    // when the database names one.
    if (station.datum_name != "Unknown") std::cout << " [datum: " << station.datum_name << "]";
    std::cout << ", flood " << station.flood_direction_deg << " deg, ebb "
              << station.ebb_direction_deg << " deg";
  }
  std::cout << "\n";
  report_zone_and_store(station.time_zone, outcome);
  for (const auto& note : outcome.notes) std::cout << "  note: " << note << "\n";
}

void report_subordinate(const DatabaseSubordinate& sub, const SubordinateOutcome& outcome,
                        const std::string& reference_units, bool metric) {
  const SubordinatePlan& plan = outcome.plan;
  const StationDifferences& d = plan.differences;
  std::cout << sub.name_utf8 << " (" << record_label(sub.record_number) << ")\n";
  std::cout << "  " << kind_words(outcome.station_kind) << " station derived from "
            << outcome.reference_name_utf8 << " (" << record_label(outcome.reference_record)
            << "), " << units_description(reference_units, metric) << "\n";
  // The high and low fields also carry a current's flood and ebb, so only the labels change with
  // the station kind.
  std::cout << "  time differences " << signed_hours_text(d.high_time_difference_hours)
            << (station_kind_of(outcome.station_kind) == StationKind::tide ? " high, " : " flood, ")
            << signed_hours_text(d.low_time_difference_hours)
            << (station_kind_of(outcome.station_kind) == StationKind::tide ? " low" : " ebb")
            << " (standard times of both)\n";
  const std::string unit =
      metric ? (station_kind_of(outcome.station_kind) == StationKind::tide ? "m" : "m/s")
             : (station_kind_of(outcome.station_kind) == StationKind::tide ? "ft" : "kn");
  // A tide station's heights follow the plan: ratios are shown as multipliers with the ranges and
  // mean level, anything else as signed additions. A current fails both tests and gets speeds and
  // directions.
  if (station_kind_of(outcome.station_kind) == StationKind::tide && plan.ratio_heights) {
    std::cout << "  heights x" << fixed(plan.high_multiply, 2) << " high, x"
              << fixed(plan.low_multiply, 2) << " low: ranges " << fixed(d.subordinate_range, 3)
              << " and " << fixed(d.reference_range, 3) << " " << unit
              << " (reference), mean tide level " << fixed(d.subordinate_mean_tide_level, 3) << " "
              << unit << "\n";
  } else if (station_kind_of(outcome.station_kind) == StationKind::tide) {
    std::cout << "  height differences " << signed_fixed(plan.high_add, 3) << " high, "
              << signed_fixed(plan.low_add, 3) << " low " << unit << "\n";
  } else {
    std::cout << "  flood " << fixed(d.subordinate_flood_speed, 3) << " " << unit << " at "
              << fixed(d.subordinate_flood_azimuth, 0) << " deg, ebb "
              << fixed(d.subordinate_ebb_speed, 3) << " " << unit << " at "
              << fixed(d.subordinate_ebb_azimuth, 0) << " deg (reference "
              << fixed(d.reference_flood_speed, 3) << " and " << fixed(d.reference_ebb_speed, 3)
              << ")\n";
  }
  report_zone_and_store(sub.time_zone, outcome.import);
  const Agreement& a = outcome.agreement;
  // For currents the agreement's height fields hold speeds, so only this word and the unit tell
  // the two apart.
  const std::string what =
      station_kind_of(outcome.station_kind) == StationKind::tide ? "height" : "speed";
  std::cout << "  against the reference's extremes moved by the differences, January 2000: "
            << a.compared
            << (station_kind_of(outcome.station_kind) == StationKind::tide ? " highs and lows"
                                                                           : " floods and ebbs");
  if (a.unpaired > 0)
    std::cout << " (" << a.unpaired << " more without a counterpart within "
              << fixed(pairing_window_hours, 0) << " hours)";
  std::cout << "; time median " << fixed(a.median_minutes, 1) << " min, largest "
            << fixed(a.largest_minutes, 1) << " min; " << what << " median "
            << fixed(a.median_height, 3) << ", largest " << fixed(a.largest_height, 3) << " "
            << unit << "\n";
  for (const auto& note : outcome.import.notes) std::cout << "  note: " << note << "\n";
}
