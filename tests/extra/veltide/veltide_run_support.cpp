/*
 * Builds the argument lists for the tests' child processes and runs each through
 * run_program_headless, and puts the example station files where such a run can read them.
 */
#include "extra/veltide/veltide_run_support.h"

#include "support/test_support.h"

ProgramRun veltide(const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory) {
  std::vector<std::string> argv = {VELTIDE_BINARY, "--monthly"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "", directory);
}

ProgramRun veltide_published(const std::vector<std::string>& arguments,
                             const std::filesystem::path& directory) {
  std::vector<std::string> argv = {VELTIDE_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "", directory);
}

ProgramRun python(const std::string& program, const std::string& argument) {
  // The script is rewritten on each call, so the current directory must be writable and any
  // reader.py there is replaced.
  const std::filesystem::path path = std::filesystem::current_path() / "reader.py";
  write_file_bytes(path, program);
  std::vector<std::string> argv = {"/usr/bin/python3", path.string()};
  // An empty argument is dropped, leaving sys.argv with length 1.
  if (!argument.empty()) argv.push_back(argument);
  return run_program_headless(argv, "");
}

void copy_example_stations() {
  // Overwriting lets a repeated call succeed, and it also undoes a test's edits to a copied
  // station.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VELMAR_SOURCE_DIR) / "stations"))
    std::filesystem::copy_file(entry.path(), entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}
