// veltide: predicts tides and tidal currents at a station from the command line, without
// a dialogue, as text, CSV, JSON or iCalendar, on the station's own clock.
#include <csignal>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // The named outputs are one set, in the order they are renamed: each is begun now (an
  // unwritable folder is refused before anything is predicted), written to its temporary
  // file, and renamed over its name only once all are written and flushed. A failure on the
  // way leaves every named file as it was.
  std::vector<std::pair<std::string, PathOutput>> files;
  try {
    for (const std::optional<std::string>* name :
         {&options.output, &options.sky.svg, &options.sky.png, &options.sky.html})
      if (*name) files.emplace_back(**name, begin_path_output(**name));
  } catch (const FileError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return exit_status::failure_report;
  }
  // Standard output that fails (a closed pipe, a full disk) ends the run: nothing more can
  // reach it. finish_standard_output names the failure.
  struct StandardOutputFailed {};
  bool text_on_standard_output = false;
  VeltideOutputs outputs;
  outputs.text = [&](std::string_view part) {
    if (options.output) {
      path_output_write(files.front().second, part);
      return;
    }
    text_on_standard_output = true;
    if (!write_standard_output(part)) throw StandardOutputFailed{};
  };
  outputs.file = [&files](const std::string& name, std::string_view bytes) {
    for (auto& [named, file] : files)
      if (named == name) path_output_write(file, bytes);
  };
  // A report cut short on standard output says so at its end, so that what was written is not
  // taken for the whole.
  auto failed = [&](int status) {
    if (text_on_standard_output) write_standard_output("veltide: the output is incomplete\n");
    return status;
  };
  try {
    run_veltide(options, static_cast<std::int64_t>(std::time(nullptr)), outputs);
  } catch (const StandardOutputFailed&) {
    return exit_status::normal;
  } catch (const UsageError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return failed(exit_status::usage);
  } catch (const StationNameError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    for (const std::string& line : error.candidates) std::cerr << "  " << line << "\n";
    return failed(exit_status::usage);
  } catch (const Failure& failure) {
    // A station whose values overflow, or a file that cannot be read as it is read.
    std::cerr << failure_diagnostic("veltide: " + options.station, failure) << "\n";
    return failed(exit_status::failure_report);
  } catch (const std::exception& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return failed(exit_status::failure_report);
  }
  try {
    for (auto& entry : files) path_output_flush(entry.second);
    for (auto& entry : files) path_output_commit(entry.second);
  } catch (const FileError& error) {
    std::cerr << "veltide: " << error.what() << "\n";
    return exit_status::failure_report;
  }
  return exit_status::normal;
}

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return finish_standard_output("veltide", run(arguments));
}
