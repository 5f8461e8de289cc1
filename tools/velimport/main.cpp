// velimport: lists the stations of a harmonic constants database (by name, or the nearest
// to a position) and imports them, reference stations and subordinate ones derived from
// theirs, into the current directory as station files that velmar predicts from.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/exit_guard.h"
#include "common/exit_status.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/stop_signals.h"
#include "common/version.h"
#include "tools/velimport/database_import.h"
#include "tools/velimport/neaps_import.h"
#include "tools/velimport/station_listing.h"
#include "tools/velimport/velimport_options.h"

namespace {

int usage_error(const std::string& message) {
  std::cerr << "velimport: " << message << "\n" << velimport_usage_text;
  return exit_status::usage;
}

// The command's steps: the options, then the world database's run, or xtide-data's
// database checked and opened, and the list, the nearest stations or the import.
int run(const std::vector<std::string>& arguments) {
  VelimportOptions o;
  try {
    o = parse_velimport_options(arguments);
  } catch (const UsageError& error) {
    return usage_error(error.what());
  }
  if (o.help) {
    std::cout << velimport_usage_text;
    return exit_status::normal;
  }
  if (o.version) {
    std::cout << "velimport " << program_version << "\n";
    return exit_status::normal;
  }
  if (o.database && *o.database == neaps_database_option)
    return run_neaps({o.list, o.list_text, o.near_position, o.near_count, o.wanted, o.as_name,
                      o.metric, o.verbose});
  const std::optional<std::vector<StationSummary>> stations = open_checked_database(o.database);
  if (!stations) return exit_status::failure_report;
  if (o.list) return list_stations(*stations, o.list_text);
  if (o.near_position)
    return list_nearest(*stations, o.near_position->first, o.near_position->second, o.near_count);
  return import_stations(o, *stations);
}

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
    status = run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Interrupted& interrupted) {
    status = exit_status::stopped_by_signal(interrupted.signal_number);
  }
  if (const int signal_number = pending_stop_signal(); signal_number != 0)
    status = exit_status::stopped_by_signal(signal_number);
  std::cout.flush();
  std::cout.rdbuf(terminal_output);
  return finish_standard_output("velimport", status);
}
