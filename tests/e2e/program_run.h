// A built program run to its end with given standard input (headless, as in scripts), its
// standard output, standard error and exit status collected.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status; 128 + signal when a signal ended it
  std::string out;
  std::string err;
  long peak_kib = -1;  // the program's own largest resident size (wait4)
};

// Runs argv (argv[0] a path) in `directory` with `input` as its standard input (a pipe,
// closed after the input) and LANG=C.UTF-8.
ProgramRun run_program_headless(
    const std::vector<std::string>& argv, const std::string& input,
    const std::filesystem::path& directory = std::filesystem::current_path());

// The same with standard output on `output_fd` (a full disk, a pipe whose reader is gone)
// instead of collected; `out` stays empty.
ProgramRun run_program_with_output(
    const std::vector<std::string>& argv, int output_fd, const std::string& input,
    const std::filesystem::path& directory = std::filesystem::current_path());

// Standard output split into lines (without their "\n").
std::vector<std::string> output_lines(const std::string& out);
