/*
 * Lists the stations of the world tide database, finds those nearest to a position, and imports
 * chosen ones as station files with a printed report. A request first loads the stations and then
 * takes one path: text list, nearest list or import. An import resolves and checks all the wanted
 * names before it writes, then converts, stores and reports the stations one by one. Display names
 * and list names are kept in vectors parallel to the station vector, so one index must serve all
 * three. A subordinate station takes its constants from the reference station that its offsets
 * name.
 */
#include "tools/velimport/neaps_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/lower_case.h"
#include "common/stop_signals.h"
#include "prediction/station_ranking.h"
#include "stationfiles/station_file.h"
#include "tools/databases/database_index.h"
#include "tools/databases/station_conversion.h"
#include "tools/velimport/great_circle.h"
#include "tools/velimport/import_report.h"
#include "tools/velimport/neaps_agreement.h"

namespace {

// Both endings are four characters long, so "tide" and "tide sub" take up the same width; the
// longest text, "current sub", has 11 characters and fits the 12-wide column of the nearest list.
std::string kind_text(const NeapsStation& s) {
  return std::string(s.current ? "current" : "tide") + (s.subordinate ? " sub" : "    ");
}

// " [non-commercial]" for a station whose licence forbids commercial use.
std::string commercial_mark(const NeapsStation& s) {
  return s.commercial_use ? "" : "  [non-commercial: " + s.license_type + "]";
}

// Returns a pointer into `stations`, not to a copy; import_neaps_station relies on this to work
// out the index. An id that is not there gives null, which callers pass on to
// neaps_import_refusal.
const NeapsStation* station_by_id(const std::vector<NeapsStation>& stations,
                                  const std::string& id) {
  for (const auto& s : stations)
    if (s.id == id) return &s;
  return nullptr;
}

// The list names of the world stations: unlike each other and unlike xtide-data's, when it
// is installed (its stations from its index, which reads no record).
const std::vector<std::string>& list_names_of(const std::vector<NeapsStation>& stations) {
  // Built on the first call and kept for the rest of the run. Later calls do not look at their
  // argument, so they must pass the same station list or the indexes will not fit.
  static const std::vector<std::string> names = [&] {
    std::set<std::string> taken;
    // Without an installed database, or with an index that is not readable, `taken` stays empty
    // and the names need only differ from each other. Names are entered folded, the form in which
    // neaps_list_names is given them.
    if (const std::optional<std::string> path = default_database_path()) {
      const DatabaseIndex index = harmonic_database_index(*path);
      if (index.verdict == DatabaseVerdict::readable)
        for (const std::string& name : xtide_list_names(indexed_summaries(index)))
          taken.insert(folded_name(name));
    }
    return neaps_list_names(stations, taken);
  }();
  return names;
}

// Prints the stations whose display name or id contains `text`, whatever the case. An empty text
// is found in any string, so it lists them all.
int list_neaps(const std::vector<NeapsStation>& stations, const std::vector<std::string>& names,
               const std::string& text) {
  const std::string key = lower_case(text);
  std::size_t shown = 0, subordinates = 0, non_commercial = 0;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const NeapsStation& s = stations[i];
    if (lower_case(names[i]).find(key) == std::string::npos &&
        lower_case(s.id).find(key) == std::string::npos)
      continue;
    ++shown;
    if (s.subordinate) ++subordinates;
    if (!s.commercial_use) ++non_commercial;
    std::cout << s.id << "  " << kind_text(s) << "  " << names[i];
    // A subordinate with known offsets names its reference. Otherwise a tide station shows its
    // datum, and a current station shows neither.
    if (s.subordinate && s.offsets) {
      std::cout << "  [derived from " << s.offsets->reference << "]";
    } else if (!s.current) {
      std::cout << "  [datum: " << neaps_datum(s).name << "]";
    }
    // A reference station is judged by its own constituents alone; a subordinate can also fail
    // through its reference, so that one must be looked up first.
    if (!s.subordinate && s.constituents.empty()) {
      std::cout << "  (not importable: no constituents)";
    } else if (s.subordinate) {
      const NeapsStation* reference =
          s.offsets ? station_by_id(stations, s.offsets->reference) : nullptr;
      // The refusal begins with the station, which this line has already printed, so only the part
      // after "): " is shown: "X (id): reason" becomes "reason". The refusal's wording must keep
      // that mark.
      if (const auto refusal = neaps_import_refusal(s, reference))
        std::cout << "  (not importable: " << refusal->substr(refusal->find("): ") + 3) << ")";
    }
    std::cout << commercial_mark(s) << "\n";
  }
  // Subordinates are counted among those shown, so 10 shown with 4 subordinates are reported as 6
  // reference stations. The counts cover the matches, not the whole database.
  std::cout << shown - subordinates << " reference and " << subordinates
            << " subordinate stations of @neaps/tide-database " << neaps_database_version;
  if (!text.empty()) std::cout << " matching \"" << text << "\"";
  std::cout << ".";
  if (non_commercial > 0)
    std::cout << " " << non_commercial
              << " marked non-commercial: their licence forbids commercial use.";
  if (shown > 0)
    std::cout << " Import one into the current directory with: velimport --db neaps \"NAME\" or "
                 "velimport --db neaps ID";
  std::cout << "\n";
  return exit_status::normal;
}

int list_neaps_near(const std::vector<NeapsStation>& stations,
                    const std::vector<std::string>& names, double latitude, double longitude,
                    int count) {
  // The distance comes first in the pair, so the plain comparison of pairs sorts by distance, and
  // by station index where distances are equal.
  std::vector<std::pair<double, std::size_t>> near;
  for (std::size_t i = 0; i < stations.size(); ++i)
    near.push_back(
        {great_circle_km(latitude, longitude, stations[i].latitude_deg, stations[i].longitude_deg),
         i});
  // The count is limited to the number of stations, since partial_sort must not be given a middle
  // beyond the end. Only the part to be printed is put in order.
  const std::size_t shown = std::min<std::size_t>(near.size(), static_cast<std::size_t>(count));
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(shown), near.end());
  std::cout << "      km      nmi  bearing  kind          name  (id)\n";
  for (std::size_t n = 0; n < shown; ++n) {
    const NeapsStation& s = stations[near[n].second];
    // Rounded to the printed tenth before the test for 360: a bearing of 359.97 becomes 360.0 and
    // is then shown as 000.0. Tested before rounding, it would print as 360.0.
    double bearing =
        std::round(initial_bearing_deg(latitude, longitude, s.latitude_deg, s.longitude_deg) * 10) /
        10;
    if (bearing >= 360) bearing = 0;
    // Only the columns of bounded width go through this buffer; the name and id, which may be of
    // any length, are streamed after it.
    char line[128];
    std::snprintf(line, sizeof line, "%8.1f %8.1f    %05.1f  %-12s  ", near[n].first,
                  near[n].first / km_per_nautical_mile, bearing, kind_text(s).c_str());
    std::cout << line << names[near[n].second] << "  (" << s.id << ")" << commercial_mark(s)
              << "\n";
  }
  return exit_status::normal;
}

void report_facts(const NeapsImport& done) {
  const NeapsFacts& f = done.facts;
  std::cout << "  source " << f.source << ", id " << f.source_id << "\n";
  std::cout << "  licence " << f.license;
  if (!f.license_url.empty()) std::cout << " (" << f.license_url << ")";
  if (!f.commercial_use) std::cout << ": NOT FOR COMMERCIAL USE";
  std::cout << "\n  attribution: " << f.attribution << "\n";
}

// One line of the agreement: the six-minute levels and, at a tide station, the highs and lows
// paired. Where none pair (a station whose curve the predictor finds too flat to turn, or
// turns that lie more than the pairing span apart) the line says so and gives no times: a
// median of nothing is no agreement.
void report_agreement_line(const std::string& what, const char* program,
                           const PredictionAgreement& a, bool tide, const std::string& unit) {
  // `unit` brings its own leading space, so none is written between figure and unit.
  std::cout << "    " << what << ": level median " << fixed(a.median_value, 3) << ", largest "
            << fixed(a.largest_value, 3) << unit;
  if (tide && a.extremes == 0) {
    std::cout << "; no high or low paired (the predictor lists " << a.reference_extremes << ", "
              << program << " " << a.own_extremes << "), no times compared";
  } else if (tide) {
    std::cout << "; highs and lows median " << fixed(a.median_minutes, 1) << " min and "
              << fixed(a.median_height, 3) << unit << ", largest " << fixed(a.largest_minutes, 1)
              << " min and " << fixed(a.largest_height, 3) << unit;
    // Reached only when at least one pair exists; with none, the branch above already gives both
    // counts.
    if (a.unpaired > 0)
      std::cout << " (" << a.unpaired << " of the predictor's " << a.reference_extremes
                << " unpaired)";
  }
  std::cout << "\n";
}

// velmar's predictions from the file just stored against the database's own predictor, with
// all the station's constituents and with the 37 only, and veltide's by the yearly method
// with every constituent, in each of the predictor's nodal corrections (for a reference
// station whose file holds the database's units: metres, or knots without --metric).
void report_predictor_agreement(const NeapsStation& station, const NeapsImport& done, bool metric,
                                std::optional<NeapsPredictor>& predictor) {
  // Subordinates are left out because they have no reference import here. A metric current station
  // is left out because its file is in m/s while the predictor works on the database's knots; tide
  // stations are in metres either way.
  if (!done.reference || (station_kind_of(done.station_kind) != StationKind::tide && metric))
    return;
  // The file is read back from disk, so the comparison tests what was stored and not the values
  // still in memory. A file that does not load ends the comparison without a message.
  const LoadedStation loaded = load_station_file(done.reference->file_name, 0);
  if (loaded.outcome != LoadOutcome::loaded) return;
  try {
    // The predictor starts with the first station that needs it and is kept by the caller for the
    // next ones. If the start throws, the optional stays empty and a later station tries again.
    if (!predictor) predictor.emplace();
    const double zone = done.reference->local_zone_hours;
    const bool tide = station_kind_of(done.station_kind) == StationKind::tide;
    const std::string unit = tide ? " m" : " kn";
    const std::string count = std::to_string(station.constituents.size());
    // Each correction mode takes three predictions, so a station costs six requests. The second
    // comparison gives the predictor only the 37, which separates the effect of the omitted
    // constituents from other differences.
    for (const NodeCorrections mode : {NodeCorrections::schureman, NodeCorrections::iho}) {
      const PredictionAgreement all =
          measure_agreement(station, loaded.station, zone, false, *predictor, mode);
      const PredictionAgreement ours =
          measure_agreement(station, loaded.station, zone, true, *predictor, mode);
      const PredictionAgreement yearly = measure_yearly_agreement(station, zone, *predictor, mode);
      std::cout << "  against @neaps/tide-predictor (" << node_corrections_name(mode)
                << "), January 2026, six-minute values:\n";
      report_agreement_line("all " + count + " constituents", "velmar", all, tide, unit);
      report_agreement_line("the 37 only", "velmar", ours, tide, unit);
      report_agreement_line("veltide, yearly method, all " + count, "veltide", yearly, tide, unit);
    }
  } catch (const Interrupted&) {
    // An interruption must reach the caller and end the run, not be printed as a failed
    // comparison.
    throw;
  } catch (const std::runtime_error& error) {
    // The station file is already stored by now, so a missing or failing predictor costs only this
    // part of the report and the import still counts as done.
    std::cout << "  (not compared with @neaps/tide-predictor: " << error.what() << ")\n";
  }
}

void report_neaps_import(const NeapsImport& done, bool metric) {
  // Tide figures are in metres with or without `metric`; only currents change, from knots to m/s.
  const std::string unit =
      metric ? (station_kind_of(done.station_kind) == StationKind::tide ? "m" : "m/s")
             : (station_kind_of(done.station_kind) == StationKind::tide ? "m" : "kn");
  // One of the two results must be set, as import_neaps_station leaves it: when `reference` is
  // empty, `subordinate` is read without a further test.
  const ImportOutcome& outcome = done.reference ? *done.reference : done.subordinate->import;
  std::cout << done.display_name << " (" << done.facts.source_id << ")\n";
  std::cout << "  " << kind_words(done.station_kind) << " station";
  if (done.subordinate)
    std::cout << " derived from " << done.subordinate->reference_name_utf8 << " by "
              << done.facts.differences;
  std::cout << "\n";
  // A subordinate has no Z0 in this result, so the line says what its heights or speeds refer to
  // instead.
  if (done.subordinate) {
    std::cout << "  "
              << (station_kind_of(done.station_kind) == StationKind::tide
                      ? "heights above " + done.facts.datum + " of the reference station"
                      : "speeds from the reference station's")
              << "\n";
  } else if (station_kind_of(done.station_kind) == StationKind::tide) {
    std::cout << "  Z0 " << fixed(done.z0, 3) << " " << unit << " above " << done.facts.datum
              << "\n";
  } else {
    std::cout << "  permanent current Z0 " << fixed(done.z0, 3) << " " << unit << "\n";
  }
  report_zone_and_store(done.facts.time_zone, outcome);
  if (done.subordinate) {
    const Agreement& a = done.subordinate->agreement;
    std::cout << "  against the reference's extremes moved by the differences, January 2000: "
              << a.compared << " extremes; time median " << fixed(a.median_minutes, 1)
              << " min, largest " << fixed(a.largest_minutes, 1) << " min; median "
              << fixed(a.median_height, 3) << ", largest " << fixed(a.largest_height, 3) << " "
              << unit << "\n";
  }
  report_facts(done);
  for (const auto& note : outcome.notes) std::cout << "  note: " << note << "\n";
}

}  // namespace

// Imports one station and returns what the report needs. A reference station is converted and
// stored from its own constants; a subordinate is derived from its converted reference, which is
// not stored here. Throws ImportError when the station is refused, before anything is written.
NeapsImport import_neaps_station(const std::vector<NeapsStation>& stations,
                                 const std::vector<std::string>& display_names, std::size_t index,
                                 const std::optional<std::string>& as_name, bool metric) {
  const NeapsStation& s = stations[index];
  const NeapsStation* reference =
      s.subordinate && s.offsets ? station_by_id(stations, s.offsets->reference) : nullptr;
  // run_neaps has made this check already, but it is repeated so that a direct caller gets it too.
  if (const auto refusal = neaps_import_refusal(s, reference)) throw ImportError(*refusal);
  const std::vector<std::string>& list_names = list_names_of(stations);

  NeapsImport done;
  done.display_name = display_names[index];
  done.list_name = list_names[index];
  done.facts = neaps_facts(s);
  done.station_kind = s.current ? 1 : 0;
  // From here on `constants_of` supplies the harmonic constants while `s` supplies the identity:
  // names, facts and list name stay those of the station asked for, even when the constants are
  // its reference's.
  const NeapsStation& constants_of = reference ? *reference : s;
  // The subtraction gives the index because both possible sources are elements of `stations`: the
  // fourth element gives 3. With a copy in place of the reference it would be undefined.
  const std::size_t constants_index = static_cast<std::size_t>(&constants_of - stations.data());
  DatabaseStation converted =
      neaps_reference_station(constants_of, neaps_full_name(stations[constants_index]));
  // For a subordinate these are the constituents its reference loses, since `converted` holds the
  // reference's constants. They are sorted largest amplitude first, so the most important losses
  // lead.
  done.dropped = constituents_left_out(converted);
  std::sort(done.dropped.begin(), done.dropped.end(),
            [](const auto& a, const auto& b) { return a.amplitude > b.amplitude; });
  const double factor = metric ? metric_factor(converted.level_units) : 1.0;
  if (reference) {
    // A subordinate's heights are above the reference station's datum, so that name replaces the
    // one from its own facts.
    done.facts.datum = neaps_facts(*reference).datum;
    DatabaseSubordinate sub = neaps_subordinate(s, neaps_full_name(s));
    sub.list_name = list_names[index];
    done.subordinate = import_subordinate_of(sub, converted, as_name, metric, "");
  } else {
    // The list name must be set before the import, which takes `converted` as it stands.
    converted.list_name = list_names[index];
    done.reference = import_station(converted, as_name, metric);
    // Z0 is scaled by the same factor as the unit asked for, so the report can print it beside
    // that unit; without `metric` the factor is 1. A subordinate's z0 is not set.
    done.z0 = converted.datum_offset * factor;
  }
  return done;
}

// Carries out one request and returns the exit status. Errors of loading, choosing and importing
// are printed here and become a failure status, while Interrupted passes through to the caller.
int run_neaps(const NeapsRequest& request) {
  std::vector<std::string> names;
  // A pointer, because the list is obtained inside the try block and used after it, and a
  // reference could not be declared first and bound later.
  const std::vector<NeapsStation>* loaded = nullptr;
  try {
    loaded = &neaps_stations();
  } catch (const Interrupted&) {
    throw;
  } catch (const NeapsError& error) {
    std::cerr << "velimport: " << error.what() << "\n";
    // The detail is printed only on request, and gets a newline if it does not end in one, so the
    // next output starts on its own line.
    if (request.verbose && !error.detail.empty()) {
      std::cerr << error.detail;
      if (error.detail.back() != '\n') std::cerr << "\n";
    }
    return exit_status::failure_report;
  } catch (const std::runtime_error& error) {
    std::cerr << "velimport: " << error.what() << "\n";
    return exit_status::failure_report;
  }
  const std::vector<NeapsStation>& stations = *loaded;
  names = neaps_display_names(stations);
  // Listing by text comes before listing by position, and either one returns before any name is
  // resolved for import.
  if (request.list) return list_neaps(stations, names, request.list_text);
  if (request.near_position)
    return list_neaps_near(stations, names, request.near_position->first,
                           request.near_position->second, request.near_count);

  // Every name is resolved and checked before any file is touched.
  std::vector<std::size_t> chosen;
  // A bad name does not stop the loop, so one run reports all the names that fail.
  bool refused = false;
  for (const auto& w : request.wanted) {
    try {
      const std::size_t index = find_neaps_station(stations, names, w);
      const NeapsStation& s = stations[index];
      const NeapsStation* reference =
          s.subordinate && s.offsets ? station_by_id(stations, s.offsets->reference) : nullptr;
      if (const auto refusal = neaps_import_refusal(s, reference)) throw ImportError(*refusal);
      chosen.push_back(index);
    } catch (const ImportError& error) {
      std::cerr << "velimport: " << error.what();
      if (std::string(error.what()).back() != '\n') std::cerr << "\n";
      refused = true;
    }
  }
  // One refusal cancels the whole request, including the names that were found. Nothing has been
  // written yet, so the message holds.
  if (refused) {
    std::cerr << "velimport: no file changed\n";
    return exit_status::failure_report;
  }
  // Declared outside the loop so that all the chosen stations share one node process, which ends
  // when this goes out of scope.
  std::optional<NeapsPredictor> predictor;
  for (const std::size_t index : chosen) {
    // A stop asked for during one station takes effect here, before the next one is begun; files
    // already stored stay.
    throw_if_stop_signal();
    try {
      const NeapsImport done =
          import_neaps_station(stations, names, index, request.as_name, request.metric);
      report_neaps_import(done, request.metric);
      report_predictor_agreement(stations[index], done, request.metric, predictor);
    } catch (const ImportError& error) {
      // The first failure while storing ends the run: stations before it keep their files, and
      // those after it are not tried.
      std::cerr << "velimport: " << error.what() << "\n";
      return exit_status::failure_report;
    } catch (const Failure& failure) {
      std::cerr << failure_diagnostic("velimport: " + names[index], failure) << "\n";
      return exit_status::failure_report;
    }
  }
  return exit_status::normal;
}
