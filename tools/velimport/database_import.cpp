#include "tools/velimport/database_import.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/stop_signals.h"
#include "tools/databases/database_candidates.h"
#include "tools/databases/database_index.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/import_report.h"
#include "tools/velimport/neaps_import.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

namespace {

// A name looked for in both databases, a station both hold being one candidate: the
// xtide-data station it names, or nothing when it names a world station (whose id is then
// added to `world_ids`, checked importable). Throws ImportError: for several candidates,
// `xtide_refusal` (xtide-data's own list, empty when it had none) with the number the world
// database adds, or the candidates of both in order; for none, the spelling suggestions of
// both. std::runtime_error when the world database cannot be read.
std::optional<StationSummary> find_in_both(const std::vector<StationSummary>& stations,
                                           const std::string& wanted,
                                           std::vector<std::string>& world_ids,
                                           const std::string& xtide_refusal) {
  // The names from the world database's index; its stations with their constants (node) only
  // for a world station chosen, to check that it can be imported.
  const std::vector<NeapsStation>& world = world_listed_stations();
  static const std::vector<std::string> names = neaps_display_names(world);
  auto take_world = [&](std::size_t index) -> std::optional<StationSummary> {
    const std::vector<NeapsStation>& full = neaps_stations();
    const auto s = std::find_if(full.begin(), full.end(),
                                [&](const NeapsStation& f) { return f.id == world[index].id; });
    if (s == full.end()) throw ImportError(world[index].id + ": not in the world tide database");
    const NeapsStation* reference = nullptr;
    if (s->subordinate && s->offsets)
      for (const NeapsStation& r : full)
        if (r.id == s->offsets->reference) reference = &r;
    if (const auto refusal = neaps_import_refusal(*s, reference)) throw ImportError(*refusal);
    world_ids.push_back(s->id);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < world.size(); ++i)
    if (world[i].id == wanted) return take_world(i);
  const DatabaseCandidates set = database_candidates(&stations, &world, &names);
  const std::vector<RankedCandidate> ranked = rank_candidates(wanted, set.candidates);
  if (const std::optional<std::size_t> only = only_answer(ranked, set.candidates)) {
    const CandidateSource& source = set.sources[*only];
    if (source.xtide) return stations[*source.xtide];
    return take_world(*source.world);
  }
  if (!ranked.empty() && !xtide_refusal.empty()) {
    // xtide-data's own candidates as before, and how many the world database adds.
    std::size_t world_only = 0;
    for (const RankedCandidate& r : ranked) world_only += set.sources[r.index].xtide ? 0 : 1;
    std::string message = xtide_refusal;
    if (world_only > 0)
      message += (message.back() == '\n' ? "" : "\n") + std::string("  (and ") +
                 std::to_string(world_only) +
                 " stations of the world tide database: velimport --db " + neaps_database_option +
                 " --list \"" + wanted + "\")";
    throw ImportError(message);
  }
  std::vector<std::size_t> order;
  for (const RankedCandidate& r : ranked) order.push_back(r.index);
  if (order.empty()) order = spelling_suggestions(wanted, set.candidates);
  std::string message = ranked.empty()
                            ? "no station's name contains \"" + wanted + "\"" +
                                  (order.empty() ? "" : "; did you mean:")
                            : std::to_string(ranked.size()) + " stations match \"" + wanted +
                                  "\"; name one exactly, by a longer part of its name, by its "
                                  "'#record' or by its id:";
  for (const std::string& line :
       candidate_lines(set, order, &stations, &world, static_cast<std::size_t>(shown_candidates)))
    message += "\n  " + line;
  throw ImportError(message);
}

}  // namespace

std::optional<std::vector<StationSummary>> open_checked_database(
    const std::optional<std::string>& named) {
  const std::optional<std::string> database = named ? named : default_database_path();
  if (!database) {
    std::cerr << "velimport: no harmonic constants database in " << database_directory
              << " (install the Debian package xtide-data, or name one with --db FILE)\n";
    return std::nullopt;
  }
  // The index says whether the file can be read (checked once, in a child) and lists its
  // stations, so that libtcd reads only the records an import needs.
  const DatabaseIndex index = harmonic_database_index(*database);
  if (index.verdict != DatabaseVerdict::readable || !open_harmonic_database(*database)) {
    std::cerr << "velimport: "
              << database_verdict_message(*database, index.verdict == DatabaseVerdict::readable
                                                         ? DatabaseVerdict::not_tcd
                                                         : index.verdict)
              << "\n";
    return std::nullopt;
  }
  return indexed_summaries(index);
}

int import_stations(const VelimportOptions& options, const std::vector<StationSummary>& stations) {
  // Every name is resolved before any file is touched: one unknown or ambiguous name
  // changes nothing.
  const std::map<int, std::string> suffixes = record_name_suffixes(stations);
  auto suffix_of = [&](int record) {
    const auto found = suffixes.find(record);
    return found == suffixes.end() ? std::string() : found->second;
  };
  struct Chosen {
    std::optional<DatabaseStation> reference;
    std::optional<DatabaseSubordinate> subordinate;
  };
  std::vector<Chosen> chosen;
  std::vector<std::string> world_ids;  // world stations to import after xtide-data's
  bool refused = false;
  // Without --db, a name xtide-data does not name by itself is looked for in the world
  // database too, when it is installed.
  const bool world_beside = !options.database && neaps_installed();
  for (const auto& w : options.wanted) {
    try {
      const StationSummary summary = find_station(stations, w);
      Chosen c;
      if (summary.subordinate) {
        c.subordinate = read_database_subordinate(summary.record_number);
        if (!c.subordinate) throw ImportError("cannot read record " + w + " of the database");
        check_subordinate_importable(*c.subordinate);
      } else {
        c.reference = read_database_station(summary.record_number);
        if (!c.reference) throw ImportError("cannot read record " + w + " of the database");
        c.reference->record_name_suffix = suffix_of(summary.record_number);
      }
      chosen.push_back(c);
    } catch (const ImportError& error) {
      std::string message = error.what();
      if (world_beside && w.front() != '#') {
        try {
          const bool none_in_xtide = dynamic_cast<const NoStationMatch*>(&error) != nullptr;
          const std::optional<StationSummary> in_xtide =
              find_in_both(stations, w, world_ids, none_in_xtide ? "" : message);
          if (!in_xtide) continue;  // a world station, in world_ids
          Chosen c;
          if (in_xtide->subordinate) {
            c.subordinate = read_database_subordinate(in_xtide->record_number);
            if (c.subordinate) check_subordinate_importable(*c.subordinate);
          } else {
            c.reference = read_database_station(in_xtide->record_number);
            if (c.reference) c.reference->record_name_suffix = suffix_of(in_xtide->record_number);
          }
          if (!c.subordinate && !c.reference)
            throw ImportError("cannot read record #" + std::to_string(in_xtide->record_number) +
                              " of the database");
          chosen.push_back(c);
          continue;
        } catch (const ImportError& both) {
          message = both.what();
        } catch (const Interrupted&) {
          throw;
        } catch (const std::runtime_error& unreadable) {
          // The world database installed but unreadable: xtide-data's answer stands.
          message += std::string(message.back() == '\n' ? "" : "\n") +
                     "(the world tide database was not searched: " + unreadable.what() + ")";
        }
      }
      std::cerr << "velimport: " << message;
      if (message.back() != '\n') std::cerr << "\n";
      refused = true;
    }
  }
  if (refused) {
    // A name typed without quotes arrives as several words.
    if (options.wanted.size() > 1) {
      std::string joined;
      for (const auto& w : options.wanted) joined += (joined.empty() ? "" : " ") + w;
      try {
        const StationSummary summary = find_station(stations, joined);
        std::cerr << "velimport: \"" << joined << "\" names " << summary.name_utf8
                  << "; to import it, put the name in quotes: velimport \"" << joined << "\"\n";
      } catch (const ImportError&) {
      }
    }
    std::cerr << "velimport: no file changed\n";
    return exit_status::failure_report;
  }
  for (const auto& c : chosen) {
    throw_if_stop_signal();
    const std::string name = c.reference ? c.reference->name_utf8 : c.subordinate->name_utf8;
    try {
      if (c.reference) {
        report_import(*c.reference, import_station(*c.reference, options.as_name, options.metric),
                      options.metric);
      } else {
        const SubordinateOutcome outcome =
            import_subordinate(*c.subordinate, options.as_name, options.metric,
                               suffix_of(c.subordinate->record_number));
        const auto reference = read_database_station(c.subordinate->reference_record);
        report_subordinate(*c.subordinate, outcome, reference->level_units, options.metric);
      }
    } catch (const ImportError& error) {
      std::cerr << "velimport: " << error.what() << "\n";
      return exit_status::failure_report;
    } catch (const Failure& failure) {
      std::cerr << failure_diagnostic("velimport: " + name, failure) << "\n";
      return exit_status::failure_report;
    }
  }
  if (!world_ids.empty())
    return run_neaps({false, "", std::nullopt, 10, world_ids, options.as_name, options.metric});
  return exit_status::normal;
}
