// velimport: lists the stations of a harmonic constants database (by name, or the nearest
// to a position) and imports them, reference stations and subordinate ones derived from
// theirs, into the current directory as station files that velmar predicts from.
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
#include "tools/velimport/import_report.h"
#include "tools/velimport/neaps_import.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/station_listing.h"
#include "tools/velimport/subordinate_import.h"

namespace {

constexpr const char* usage_text =
    "usage: velimport --list [TEXT]              list stations whose name contains TEXT\n"
    "       velimport --near LAT,LON [N]         list the N (10) stations nearest a position\n"
    "       velimport [--metric] [--as NAME] STATION...\n"
    "                                            import stations into the current directory\n"
    "       (each with --db FILE to read another database, or --db neaps for the world\n"
    "       tide database @neaps/tide-database; also --help, --version)\n"
    "STATION is an exact name, a part of one name, or '#record' from the list (quoted:\n"
    "a shell takes an unquoted # for the start of a comment). A subordinate station is\n"
    "derived from its reference station's constants by its differences. --metric stores\n"
    "heights in metres and currents in metres per second. LAT,LON in degrees, north and\n"
    "east positive (--near=LAT,LON for a negative latitude). With --db neaps, STATION\n"
    "is an id (ticon/brest-822-fra-uhslc_fd), a name, or words of its name, region and\n"
    "country (\"aberdeen scotland\"); --list marks stations not for commercial use.\n";

int usage_error(const std::string& message) {
  std::cerr << "velimport: " << message << "\n" << usage_text;
  return exit_status::usage;
}

// A position "LAT,LON" in degrees; nothing when it is not two numbers in range.
std::optional<std::pair<double, double>> parse_position(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto number = [](const std::string& part) -> std::optional<double> {
    const std::optional<double> value = scan_number(part, {});
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  };
  const auto latitude = number(text.substr(0, comma));
  const auto longitude = number(text.substr(comma + 1));
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 360)
    return std::nullopt;
  return std::pair{*latitude, *longitude};
}

int run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  // Before libtcd opens the database read-write: it must never get descriptor 1 or 2.
  open_standard_descriptors();
  // SIGINT, SIGTERM and SIGHUP are noted and end the import with 128 + the signal once its
  // temporary file is removed; SIGPIPE is ignored, so that a closed pipe is a failed write.
  install_exit_guard();
  // Standard output keeps its first failure: a full disk gives one line and status 1, a
  // closed pipe status 1 alone.
  StandardOutputBuffer output;
  std::streambuf* const terminal_output = std::cout.rdbuf(&output);
  int status = exit_status::failure_report;
  try {
    status = run(argc, argv);
  } catch (const Interrupted& interrupted) {
    status = exit_status::stopped_by_signal(interrupted.signal_number);
  }
  if (const int signal_number = pending_stop_signal(); signal_number != 0)
    status = exit_status::stopped_by_signal(signal_number);
  std::cout.flush();
  std::cout.rdbuf(terminal_output);
  return finish_standard_output("velimport", status);
}

namespace {

int run(int argc, char** argv) {
  std::optional<std::string> database, as_name, list_text, near_text;
  bool list = false, metric = false;
  int near_count = 10;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    auto is_count = [](const std::string& text) {
      return !text.empty() && text.size() < 7 &&
             text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (arg == "--help") {
      std::cout << usage_text;
      return exit_status::normal;
    } else if (arg == "--version") {
      std::cout << "velimport " << program_version << "\n";
      return exit_status::normal;
    } else if (arg == "--list") {
      list = true;
      if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) list_text = argv[++i];
    } else if (arg == "--metric") {
      metric = true;
    } else if (arg == "--near" || arg.starts_with("--near=")) {
      near_text = arg == "--near" ? value() : std::optional(arg.substr(7));
      if (!near_text) return usage_error("--near needs a position LAT,LON");
      if (i + 1 < argc && is_count(argv[i + 1])) near_count = std::atoi(argv[++i]);
      if (near_count < 1) return usage_error("--near: N is at least 1");
    } else if (arg == "--db") {
      database = value();
      if (!database) return usage_error("--db needs a file name");
    } else if (arg == "--as") {
      as_name = value();
      if (!as_name) return usage_error("--as needs a data file name");
    } else if (arg.rfind("--", 0) == 0) {
      return usage_error("unknown option " + arg);
    } else {
      wanted.push_back(arg);
    }
  }
  std::optional<std::pair<double, double>> near_position;
  if (near_text) {
    near_position = parse_position(*near_text);
    if (!near_position)
      return usage_error("--near " + *near_text +
                         ": a position is LAT,LON in degrees (latitude -90 to 90)");
    if (list || !wanted.empty() || as_name || metric)
      return usage_error("--near goes alone (with --db at most)");
  }
  if (list && !wanted.empty()) return usage_error("--list takes one TEXT");
  if (list && (as_name || metric))
    return usage_error(std::string(as_name ? "--as" : "--metric") +
                       " goes with an import, not with --list");
  if (!list && !near_text && wanted.empty())
    return usage_error("name a station to import, or --list");
  if (as_name && wanted.size() > 1) return usage_error("--as names the file of one station");

  if (database && *database == neaps_database_option)
    return run_neaps(
        {list, list_text.value_or(""), near_position, near_count, wanted, as_name, metric});
  if (!database) database = default_database_path();
  if (!database) {
    std::cerr << "velimport: no harmonic constants database in " << database_directory
              << " (install the Debian package xtide-data, or name one with --db FILE)\n";
    return exit_status::failure_report;
  }
  const DatabaseCheck check = check_harmonic_database(*database);
  if (check == DatabaseCheck::damaged) {
    std::cerr << "velimport: " << *database
              << " is damaged: its records cannot be read (the file is cut short or altered;"
                 " reinstall it, or name another with --db FILE)\n";
    return exit_status::failure_report;
  }
  if (check == DatabaseCheck::not_tcd || !open_harmonic_database(*database)) {
    std::cerr << "velimport: cannot read " << *database << " as a harmonic constants database\n";
    return exit_status::failure_report;
  }
  if (list) return list_stations(list_text.value_or(""));
  if (near_position) return list_nearest(near_position->first, near_position->second, near_count);

  // Every name is resolved before any file is touched: one unknown or ambiguous name
  // changes nothing.
  const auto stations = database_stations();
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
  for (const auto& w : wanted) {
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
    if (wanted.size() > 1) {
      std::string joined;
      for (const auto& w : wanted) joined += (joined.empty() ? "" : " ") + w;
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
        report_import(*c.reference, import_station(*c.reference, as_name, metric), metric);
      } else {
        const SubordinateOutcome outcome = import_subordinate(
            *c.subordinate, as_name, metric, suffix_of(c.subordinate->record_number));
        const auto reference = read_database_station(c.subordinate->reference_record);
        report_subordinate(*c.subordinate, outcome, reference->level_units, metric);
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

}  // namespace
