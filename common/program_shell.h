// What turns a dialogue into a program: the command line (--help, --version,
// --printer PATH), the choice between a real terminal and headless use, signal handling,
// the restoring of the terminal on every way out, and the exit status.
#pragma once

#include <functional>
#include <string>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/printer.h"

struct ProgramInfo {
  const char* name;     // "velmar"
  const char* summary;  // one line for --help
};

// What the program's body reports back to the shell.
struct ProgramOutcome {
  int status = 0;          // 0 normal end, 1 after a failure report
  std::string diagnostic;  // after a failure report: one line naming it in words, for stderr
};

// Runs `body` with a console on the terminal (standard input a terminal) or headless, and
// the printer at --printer PATH. Returns the exit status for main(). After a failure report
// the last screen stays visible as plain text and `diagnostic` goes to standard error;
// headless, the final screen is written to standard output as 25 lines of UTF-8 text.
int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<ProgramOutcome(Console&, Printer&)>& body);
