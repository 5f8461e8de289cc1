// veltide: predicts tides and tidal currents at a station from the command line, without
// a dialogue, as text, CSV, JSON or iCalendar, on the station's own clock.
#include <csignal>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_system.h"
#include "common/program_shell.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/version.h"
#include "tools/veltide/veltide_run.h"

namespace {

int run(const std::vector<std::string>& arguments) {
  VeltideOptions options;
  try {
    options = parse_veltide_options(arguments);
  } catch (const UsageError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return exit_status::usage;
  }
  if (options.help) {
    write_standard_output(veltide_help_text);
    return exit_status::normal;
  }
  if (options.version) {
    write_standard_output("veltide " + std::string(program_version) + "\n");
    return exit_status::normal;
  }
  std::string text;
  try {
    text = run_veltide(options, static_cast<std::int64_t>(std::time(nullptr)));
  } catch (const UsageError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return exit_status::usage;
  } catch (const StationNameError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    for (const std::string& line : error.candidates) std::cerr << "  " << line << "\n";
    return exit_status::usage;
  } catch (const Failure& failure) {
    // A station whose values overflow, or a file that cannot be read as it is read.
    std::cerr << failure_diagnostic("veltide: " + options.station, failure) << "\n";
    return exit_status::failure_report;
  } catch (const std::exception& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return exit_status::failure_report;
  }
  if (options.output) {
    try {
      replace_file(*options.output, text);
    } catch (const FileError& error) {
      std::cerr << "veltide: " << error.what() << "\n";
      return exit_status::failure_report;
    }
    return exit_status::normal;
  }
  write_standard_output(text);
  return exit_status::normal;
}

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return finish_standard_output("veltide", run(arguments));
}
