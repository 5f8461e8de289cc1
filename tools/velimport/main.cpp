// velimport: lists the reference stations of a harmonic constants database and imports
// them into the current directory as station files that velmar predicts from.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/exit_guard.h"
#include "common/failure.h"
#include "common/standard_output.h"
#include "common/stop_signals.h"
#include "tools/velimport/harmonic_database.h"
#include "tools/velimport/station_conversion.h"
#include "tools/velimport/station_import.h"

namespace {

constexpr const char* usage_text =
    "usage: velimport --list [TEXT]              list reference stations whose name contains TEXT\n"
    "       velimport [--as NAME] STATION...     import stations into the current directory\n"
    "       (either with --db FILE to read another database; also --help, --version)\n"
    "STATION is an exact name, a part of one name, or '#record' from the list (quoted:\n"
    "a shell takes an unquoted # for the start of a comment).\n";

int usage_error(const std::string& message) {
  std::cerr << "velimport: " << message << "\n" << usage_text;
  return 2;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string record_label(int record_number) { return "#" + std::to_string(record_number); }

int list_stations(const std::string& text) {
  std::vector<const StationSummary*> shown;
  const auto stations = reference_stations();
  std::string key = text;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& s : stations) {
    std::string name = s.name_utf8;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find(key) != std::string::npos) shown.push_back(&s);
  }
  for (const auto* s : shown) {
    const auto kind = station_kind_of_units(s->level_units);
    char line[512];
    std::snprintf(line, sizeof line, "%7s  %-17s  %-7s  %s", record_label(s->record_number).c_str(),
                  kind ? kind_words(*kind).c_str() : "(not importable)", s->level_units.c_str(),
                  s->name_utf8.c_str());
    std::cout << line;
    if (s->datum_name != "Unknown") std::cout << "  [datum: " << s->datum_name << "]";
    std::cout << "\n";
  }
  std::cout << shown.size() << (shown.size() == 1 ? " reference station" : " reference stations");
  if (!text.empty()) std::cout << " matching \"" << text << "\"";
  std::cout << ".";
  if (!shown.empty())
    std::cout
        << " Import one into the current directory with: velimport \"NAME\" or velimport '#RECORD'";
  std::cout << "\n";
  return 0;
}

void report_import(const DatabaseStation& station, const ImportOutcome& outcome) {
  const int kind = station_kind_of_units(station.level_units).value_or(0);
  std::cout << station.name_utf8 << " (" << record_label(station.record_number) << ")\n";
  std::cout << "  " << kind_words(kind) << " station, " << station.level_units << " ("
            << units_word_of(station.level_units) << "), ";
  if (kind == 0) {
    std::cout << "Z0 " << fixed(station.datum_offset, 3) << " above " << station.datum_name;
  } else {
    std::cout << "permanent current Z0 " << fixed(station.datum_offset, 3) << " knots";
    if (station.datum_name != "Unknown") std::cout << " [datum: " << station.datum_name << "]";
    std::cout << ", flood " << station.flood_direction_deg << " deg, ebb "
              << station.ebb_direction_deg << " deg";
  }
  std::string zone = station.time_zone;
  if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
  std::cout << "\n  times in local standard time of " << zone << ", UTC"
            << (outcome.local_zone_hours < 0 ? "" : "+") << fixed(outcome.local_zone_hours, 2)
            << "\n";
  std::cout << "  stored in " << outcome.file_name << "; "
            << (outcome.record_added ? "added to STALIST.T&C" : "already listed in STALIST.T&C")
            << "\n";
  for (const auto& note : outcome.notes) std::cout << "  note: " << note << "\n";
}

int run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  // SIGINT, SIGTERM and SIGHUP are noted and end the import with 128 + the signal once its
  // temporary file is removed; SIGPIPE is ignored, so that a closed pipe is a failed write.
  install_exit_guard();
  // Standard output keeps its first failure: a full disk gives one line and status 1, a
  // closed pipe status 1 alone.
  StandardOutputBuffer output;
  std::streambuf* const terminal_output = std::cout.rdbuf(&output);
  int status = 1;
  try {
    status = run(argc, argv);
  } catch (const Interrupted& interrupted) {
    status = 128 + interrupted.signal_number;
  }
  if (const int signal_number = pending_stop_signal(); signal_number != 0)
    status = 128 + signal_number;
  std::cout.flush();
  std::cout.rdbuf(terminal_output);
  return finish_standard_output("velimport", status);
}

namespace {

int run(int argc, char** argv) {
  std::optional<std::string> database, as_name, list_text;
  bool list = false;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)option;
      return std::string(argv[++i]);
    };
    if (arg == "--help") {
      std::cout << usage_text;
      return 0;
    } else if (arg == "--version") {
      std::cout << "velimport " << VELMAR_VERSION << "\n";
      return 0;
    } else if (arg == "--list") {
      list = true;
      if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) list_text = argv[++i];
    } else if (arg == "--db") {
      database = value("--db");
      if (!database) return usage_error("--db needs a file name");
    } else if (arg == "--as") {
      as_name = value("--as");
      if (!as_name) return usage_error("--as needs a data file name");
    } else if (arg.rfind("--", 0) == 0) {
      return usage_error("unknown option " + arg);
    } else {
      wanted.push_back(arg);
    }
  }
  if (list && !wanted.empty()) return usage_error("--list takes one TEXT");
  if (list && as_name) return usage_error("--as goes with an import, not with --list");
  if (!list && wanted.empty()) return usage_error("name a station to import, or --list");
  if (as_name && wanted.size() > 1) return usage_error("--as names the file of one station");

  if (!database) database = default_database_path();
  if (!database) {
    std::cerr << "velimport: no harmonic constants database in " << database_directory
              << " (install the Debian package xtide-data, or name one with --db FILE)\n";
    return 1;
  }
  if (!open_harmonic_database(*database)) {
    std::cerr << "velimport: cannot read " << *database << " as a harmonic constants database\n";
    return 1;
  }
  if (list) return list_stations(list_text.value_or(""));

  // Every name is resolved before any file is touched: one unknown or ambiguous name
  // changes nothing.
  const auto stations = reference_stations();
  std::vector<DatabaseStation> chosen;
  bool refused = false;
  for (const auto& w : wanted) {
    try {
      const StationSummary summary = find_reference_station(stations, w);
      chosen.push_back(read_database_station(summary.record_number).value());
    } catch (const ImportError& error) {
      std::cerr << "velimport: " << error.what();
      if (std::string(error.what()).back() != '\n') std::cerr << "\n";
      if (w.front() != '#' && std::string(error.what()).starts_with("no reference")) {
        if (const int subordinate = subordinate_stations_matching(w))
          std::cerr << "  (" << subordinate
                    << " subordinate station(s) match too; they hold differences, not "
                       "harmonic constants, and cannot be imported)\n";
      }
      refused = true;
    }
  }
  if (refused) {
    // A name typed without quotes arrives as several words.
    if (wanted.size() > 1) {
      std::string joined;
      for (const auto& w : wanted) joined += (joined.empty() ? "" : " ") + w;
      try {
        const StationSummary summary = find_reference_station(stations, joined);
        std::cerr << "velimport: \"" << joined << "\" names " << summary.name_utf8
                  << "; to import it, put the name in quotes: velimport \"" << joined << "\"\n";
      } catch (const ImportError&) {
      }
    }
    std::cerr << "velimport: no file changed\n";
    return 1;
  }
  for (const auto& station : chosen) {
    throw_if_stop_signal();
    try {
      report_import(station, import_station(station, as_name));
    } catch (const ImportError& error) {
      std::cerr << "velimport: " << error.what() << "\n";
      return 1;
    } catch (const Failure& failure) {
      std::cerr << failure_diagnostic("velimport: " + station.name_utf8, failure) << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace
