// Writes the table of how closely the two imports of a NOAA reference tide station agree
// (neaps_noaa_agreement.txt): from the world tide database (metres above its chart datum,
// MLLW for NOAA) and from xtide-data's database (with --metric, metres above MLLW), paired
// by position (within 0.002 degrees) and zone; velmar's six-minute values and highs and
// lows for January 2026 from each, then the median, 95th percentile and worst. Usage:
//   neaps_noaa_table > neaps_noaa_agreement.txt
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stationfiles/station_record.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/neaps_database.h"
#include "tools/velimport/measure/percentile.h"
#include "tools/velimport/neaps_agreement.h"
#include "tools/velimport/station_import.h"

// Walks the world database's NOAA tide stations, looks for the xtide-data reference station at the
// same place, and brings both to StationConstants so that compare_stored_stations can measure how
// far they part. The xtide-data side is written out as station file text and parsed back, so it is
// compared as a stored file would be read. The harmonic database must be open before
// reference_stations and read_database_station are called, as neither is given a path or handle.
// Each pair's six figures are printed at once and kept in figures for the closing percentiles.
int main() {
  const auto path = default_database_path();
  // The path is tested first, since without one there is nothing to dereference; either failure
  // ends the run before any table text reaches standard output.
  if (!path || !open_harmonic_database(*path)) {
    std::fprintf(stderr, "no xtide-data database\n");
    return 1;
  }
  const std::vector<StationSummary> references = reference_stations();
  std::printf(
      "# The same NOAA reference tide stations imported from @neaps/tide-database %s and from\n"
      "# %s (--metric), paired by position within 0.002 degrees and zone; velmar's\n"
      "# predictions from the two files for January 2026: six-minute values and paired highs\n"
      "# and lows (median and largest |difference|; metres, minutes).\n"
      "# id | xtide record name | value med max | extreme min med max | height med max | "
      "unpaired\n",
      neaps_database_version, path->c_str());
  std::vector<std::vector<double>> figures(6);
  int count = 0, unmatched = 0;
  for (const NeapsStation& s : neaps_stations()) {
    if (s.subordinate || s.current || s.constituents.empty() || !s.id.starts_with("noaa/"))
      continue;
    const StationSummary* match = nullptr;
    // The search runs through the whole list, so the last station inside the window is taken. The
    // units test keeps currents out, and 0.002 degrees of latitude is about 0.22 km.
    for (const auto& r : references)
      if ((r.level_units == "feet" || r.level_units == "meters") &&
          std::fabs(r.latitude_deg - s.latitude_deg) < 0.002 &&
          std::fabs(r.longitude_deg - s.longitude_deg) < 0.002)
        match = &r;
    if (!match) {
      ++unmatched;
      continue;
    }
    const auto xtide = read_database_station(match->record_number);
    if (!xtide) continue;
    const StoredNeapsStation ours = stored_neaps_station(s);
    std::vector<std::string> notes;
    const double zone = import_zone_hours(xtide->time_zone, xtide->zone_offset_hours, notes);
    // Extremes and values in different standard times cannot be set side by side by clock time, so
    // such a pair is dropped, and it is counted in neither total.
    if (zone != ours.zone_hours) continue;
    // The last argument of imported_constants asks for metres, to match the world database's
    // heights.
    const StationConstants theirs = parse_station_file(
        station_file_contents(imported_constants(*xtide, zone, station_record_template(), true),
                              StationLayout::harmonic),
        0);
    const PredictionAgreement a = compare_stored_stations(ours.constants, theirs);
    const double row[6] = {a.median_value,    a.largest_value, a.median_minutes,
                           a.largest_minutes, a.median_height, a.largest_height};
    for (int c = 0; c < 6; ++c) figures[c].push_back(row[c]);
    std::printf("%s | %s | %.3f %.3f | %.1f %.1f | %.3f %.3f | %d\n", s.id.c_str(),
                xtide->name_utf8.c_str(), row[0], row[1], row[2], row[3], row[4], row[5],
                a.unpaired);
    ++count;
  }
  std::printf(
      "# %d stations paired (%d of the database's NOAA reference tide stations have no "
      "xtide-data station at their position)\n",
      count, unmatched);
  for (const auto& [label, fraction] :
       {std::pair{"median", 0.5}, std::pair{"95th percentile", 0.95}, std::pair{"worst", 1.0}})
    std::printf("# %-15s | %.3f %.3f | %.1f %.1f | %.3f %.3f\n", label,
                percentile(figures[0], fraction), percentile(figures[1], fraction),
                percentile(figures[2], fraction), percentile(figures[3], fraction),
                percentile(figures[4], fraction), percentile(figures[5], fraction));
  return 0;
}
