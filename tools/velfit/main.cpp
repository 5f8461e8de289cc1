// velfit: makes a station from a record of readings (a tide gauge's heights or a current
// meter's speeds) by harmonic analysis, reports the constituents, and stores the station for
// velmar, velcon and veltide.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/version.h"
#include "tools/velfit/velfit_run.h"

namespace {

// Carries one command line through to an exit status: parse, run_velfit, notices to standard
// error, then the report. A command line that cannot be taken ends with exit_status::usage, a run
// that throws with failure_report.
int run(const std::vector<std::string>& arguments) {
  VelfitOptions options;
  try {
    options = parse_velfit_options(arguments);
  } catch (const VelfitUsageError& error) {
    std::cerr << "velfit: " << error.what() << "\n";
    return exit_status::usage;
  }
  if (options.help) {
    write_standard_output(velfit_help_text);
    return exit_status::normal;
  }
  if (options.version) {
    write_standard_output("velfit " + std::string(program_version) + "\n");
    return exit_status::normal;
  }
  VelfitOutcome outcome;
  // Handlers are tried in order, so the specific types stand before std::exception, which would
  // otherwise take any of them derived from it and drop the record's file name from the message.
  try {
    outcome = run_velfit(options);
  } catch (const ReadingsError& error) {
    std::cerr << "velfit: " << options.file << ": " << error.what() << "\n";
    return exit_status::failure_report;
  } catch (const AnalysisError& error) {
    std::cerr << "velfit: " << options.file << ": no fit: " << error.what() << "\n";
    return exit_status::failure_report;
  } catch (const Failure& failure) {
    std::cerr << failure_diagnostic("velfit", failure) << "\n";
    return exit_status::failure_report;
  } catch (const std::exception& error) {
    std::cerr << "velfit: " << error.what() << "\n";
    return exit_status::failure_report;
  }
  for (const std::string& notice : outcome.notices) std::cerr << "velfit: " << notice << "\n";
  // By now run_velfit has stored and drawn what was asked, so a report that cannot be written
  // gives failure_report but leaves those files in place.
  if (options.output) {
    try {
      replace_file(*options.output, outcome.report);
    } catch (const FileError& error) {
      std::cerr << "velfit: " << error.what() << "\n";
      return exit_status::failure_report;
    }
    return exit_status::normal;
  }
  write_standard_output(outcome.report);
  return exit_status::normal;
}

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  // With SIGPIPE ignored, a reader that closes the pipe early makes a write fail instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The run is over before finish_standard_output is entered, and what that returns is the exit
  // status.
  return finish_standard_output("velfit", run(arguments));
}
