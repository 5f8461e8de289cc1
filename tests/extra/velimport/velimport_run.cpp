/*
 * Puts the velimport binary ahead of the caller's arguments, and searches text for the tests.
 */
#include "extra/velimport/velimport_run.h"

ProgramRun velimport(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELIMPORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "");
}

bool contains(const std::string& text, const std::string& part) {
  // An empty part counts as found.
  return text.find(part) != std::string::npos;
}
