// Running the built veltide in a directory, and Python run by the tests as an independent
// reader of its output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"

// veltide --monthly (the month-by-month prediction of the 37, as the dialogue predicts,
// which the expected outputs of these tests were made with) with `arguments` in
// `directory` (the current one by default), no input.
ProgramRun veltide(const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory = std::filesystem::current_path());
// veltide by its default, the published method with every constituent.
ProgramRun veltide_published(
    const std::vector<std::string>& arguments,
    const std::filesystem::path& directory = std::filesystem::current_path());

// Runs python3 on `program` with `argument` as sys.argv[1]; its output and status.
ProgramRun python(const std::string& program, const std::string& argument = "");

// The example station files of the checkout copied into the current directory.
void copy_example_stations();
