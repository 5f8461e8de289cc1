/*
 * Prints two plain-text listings of database stations on standard output: those whose name
 * contains a text, and those nearest a position. Both select from the caller's summaries and keep
 * pointers into that vector instead of copies, so it must stay unchanged during the call. The name
 * listing also reads each subordinate station it shows from the database again, so that database
 * must still be open; the nearest listing works from the summaries alone. Rows are formatted into
 * a fixed buffer by snprintf, which cuts an overlong row short.
 */
#include "tools/velimport/station_listing.h"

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
#include "tools/databases/subordinate_plan.h"
#include "tools/databases/time_offset.h"
#include "tools/velimport/great_circle.h"
#include "tools/velimport/neaps_import.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

namespace {

// "tide", "current" or "hydraulic current" for a listing; "(not importable)" for units this
// system cannot hold.
std::string listed_kind(const StationSummary& s) {
  const auto kind = station_kind_of_units(s.level_units);
  return kind ? kind_words(*kind) : "(not importable)";
}

// Just a count of 1 takes the singular, so zero reads "0 reference stations".
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string record_label(int record_number) { return "#" + std::to_string(record_number); }

int list_stations(const std::vector<StationSummary>& stations, const std::string& text) {
  std::vector<const StationSummary*> shown;
  // Both sides are lower-cased before the search. An empty key is found at position 0 of every
  // name, which is how an empty text lists all stations.
  const std::string key = lower_case(text);
  std::size_t derived = 0;
  for (const auto& s : stations) {
    if (lower_case(s.name_utf8).find(key) != std::string::npos) {
      shown.push_back(&s);
      if (s.subordinate) ++derived;
    }
  }
  // Indexes all the stations, not just the shown ones, because the reference of a matching
  // subordinate station need not match the text itself.
  std::map<int, const StationSummary*> by_record;
  for (const auto& s : stations) by_record[s.record_number] = &s;
  for (const auto* s : shown) {
    char line[512];
    std::snprintf(line, sizeof line, "%7s  %-17s  %-7s  %s", record_label(s->record_number).c_str(),
                  listed_kind(*s).c_str(), s->level_units.c_str(), s->name_utf8.c_str());
    std::cout << line;
    if (s->subordinate) {
      // When the reference record is not among the summaries, the row still gives its number,
      // without a name.
      const auto reference = by_record.find(s->reference_record);
      std::cout << "  [derived from " << record_label(s->reference_record);
      if (reference != by_record.end()) std::cout << " " << reference->second->name_utf8;
      std::cout << "]";
    } else if (s->datum_name != "Unknown") {
      std::cout << "  [datum: " << s->datum_name << "]";
    }
    // What an import would refuse, so that the list says so first (a subordinate station's
    // record is read for its time differences).
    if (s->subordinate)
      if (const auto sub = read_database_subordinate(s->record_number))
        if (const auto reason = far_apart_time_differences(*sub))
          std::cout << "  (not importable: " << *reason << ")";
    std::cout << "\n";
  }
  // `shown` holds both sorts, so the subordinate ones are taken off: 5 shown with 2 derived gives
  // "3 reference stations and 2 subordinate stations".
  std::cout << plural(shown.size() - derived, "reference station", "reference stations");
  if (derived > 0)
    std::cout << " and " << plural(derived, "subordinate station", "subordinate stations");
  if (!text.empty()) std::cout << " matching \"" << text << "\"";
  std::cout << ".";
  if (!shown.empty())
    std::cout
        << " Import one into the current directory with: velimport \"NAME\" or velimport '#RECORD'";
  std::cout << "\n";
  return exit_status::normal;
}

int list_nearest(const std::vector<StationSummary>& stations, double latitude, double longitude,
                 int count) {
  // Keeps each distance beside its station, so that it is worked out once and not at every
  // comparison of the sort.
  struct Near {
    const StationSummary* station;
    double km;
  };
  std::vector<Near> near;
  for (const auto& s : stations)
    near.push_back({&s, great_circle_km(latitude, longitude, s.latitude_deg, s.longitude_deg)});
  // A count above the number of stations is cut to that number. The count must not be negative:
  // the cast would make it huge and list everything.
  const std::size_t shown = std::min<std::size_t>(near.size(), static_cast<std::size_t>(count));
  // Puts just the first `shown` entries in order; the rest stay in no particular order, so the
  // loop below must stop at `shown`.
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(shown), near.end(),
                    [](const Near& a, const Near& b) {
                      // Stations at the same distance go by record number, since partial_sort does
                      // not keep the input order of equal elements.
                      return a.km < b.km ||
                             (a.km == b.km && a.station->record_number < b.station->record_number);
                    });
  std::cout << " record        km      nmi  bearing  kind               derived  name\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const StationSummary& s = *near[i].station;
    // The bearing to a tenth of a degree, 359.96 shown as 000.0 rather than 360.0.
    double bearing =
        std::round(initial_bearing_deg(latitude, longitude, s.latitude_deg, s.longitude_deg) * 10) /
        10;
    if (bearing >= 360) bearing = 0;
    char line[512];
    // The field widths match the heading printed above, so the two must change together. The
    // bearing is padded with zeros: 7.5 prints as 007.5.
    std::snprintf(line, sizeof line, "%7s  %8.1f %8.1f    %05.1f  %-17s  %-7s  %s",
                  record_label(s.record_number).c_str(), near[i].km,
                  near[i].km / km_per_nautical_mile, bearing, listed_kind(s).c_str(),
                  s.subordinate ? "yes" : "no", s.name_utf8.c_str());
    std::cout << line << "\n";
  }
  return exit_status::normal;
}
