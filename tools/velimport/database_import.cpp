#include "tools/velimport/database_import.h"

#include <iostream>
#include <map>
#include <vector>

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/stop_signals.h"
#include "tools/databases/database_index.h"
#include "tools/databases/harmonic_database.h"
#include "tools/velimport/import_report.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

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
  bool refused = false;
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
      std::cerr << "velimport: " << error.what();
      if (std::string(error.what()).back() != '\n') std::cerr << "\n";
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
  return exit_status::normal;
}
