#include "common/program_shell.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/exit_guard.h"
#include "common/failure.h"
#include "common/headless_io.h"
#include "common/printer_path_check.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/terminal_front.h"
#include "common/version.h"

namespace {
struct CommandLine {
  bool help = false;
  bool version = false;
  bool printer_given = false;  // --printer was on the command line
  std::string printer_path{default_printer_path};
};

std::string usage_line(const ProgramInfo& info) {
  return std::string("usage: ") + info.name + " [--printer PATH] [--help] [--version]";
}

// The command line, or nothing after a usage error (already reported on standard error).
std::optional<CommandLine> parse_command_line(int argc, char** argv, const ProgramInfo& info) {
  CommandLine line;
  auto refuse = [&info](const std::string& why) -> std::optional<CommandLine> {
    std::fprintf(stderr, "%s: %s; %s\n", info.name, why.c_str(), usage_line(info).c_str());
    return std::nullopt;
  };
  constexpr std::string_view printer_option = "--printer";
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (argument == printer_option) {
      if (i + 1 >= argc) return refuse("--printer needs a PATH");
      line.printer_path = argv[++i];
      line.printer_given = true;
      if (line.printer_path.empty()) return refuse("--printer needs a PATH");
    } else if (argument.starts_with("--printer=")) {
      line.printer_path = std::string(argument.substr(printer_option.size() + 1));
      line.printer_given = true;
      if (line.printer_path.empty()) return refuse("--printer needs a PATH");
    } else {
      return refuse("unknown argument '" + std::string(argument) + "'");
    }
  }
  return line;
}

void print_help(const ProgramInfo& info) {
  write_standard_output(
      usage_line(info) + "\n" + info.summary +
      "\n\n"
      "  --printer PATH  where printed output goes: a file (appended to) or a device;\n"
      "                  the default is the file " +
      std::string(default_printer_path) +
      " in the current directory\n"
      "  --help          show this help and end\n"
      "  --version       show the version and end\n\n"
      "Station files are read and written in the current directory. When standard input\n"
      "is not a terminal the program runs headless: its bytes are the keys, and the final\n"
      "screen is written to standard output (exit status 3 when the input ends early).\n");
}

// The screens hold box drawing and block characters, sent in the character type of the
// user's locale. Only the character type is taken from it: numbers are read and written
// with "." in every locale, so the locale's other categories stay "C". A terminal whose
// locale is plain ASCII (an unset locale, as in many containers and remote sessions)
// cannot show the characters at all, so in that one case they are sent as UTF-8, which
// today's terminals read.
void set_locale_for_terminal() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// The rows of a screen as plain text, up to its last row that is not blank.
std::string plain_screen_text(const Screen& screen) {
  int last = 0;
  for (int row = 1; row <= screen_rows; ++row) {
    if (!screen_row_text(screen, row).empty()) last = row;
  }
  std::string text;
  for (int row = 1; row <= last; ++row) text += screen_row_text(screen, row) + "\n";
  return text;
}

// The terminal front, stopped (and the terminal restored) on every way out of its scope;
// the signals that end the program at once restore it through the exit guard instead.
struct FrontInUse {
  TerminalFront& front;
  ~FrontInUse() { terminal_front_stop(front); }
};

struct Ending {
  int status = exit_status::normal;
  std::string diagnostic;
};

Ending run_body(Console& console, Printer& printer, const char* program_name,
                const std::function<ProgramOutcome(Console&, Printer&)>& body) {
  Ending ending;
  try {
    ProgramOutcome outcome = body(console, printer);
    ending.status = outcome.status;
    ending.diagnostic = outcome.diagnostic;
  } catch (const InputEnded&) {
    ending.status = exit_status::input_ended;
    ending.diagnostic = "input ended";
  } catch (const Interrupted& interrupted) {
    ending.status = exit_status::stopped_by_signal(interrupted.signal_number);
  } catch (const Failure& failure) {
    // A failure the program's own handler did not take: still a failure, never a crash.
    ending.status = exit_status::failure_report;
    ending.diagnostic = failure_diagnostic(program_name, failure);
  } catch (const std::exception& error) {
    ending.status = exit_status::failure_report;
    ending.diagnostic = std::string("internal error: ") + error.what();
  }
  try {
    printer_close(printer);
  } catch (const std::exception&) {
    // The reports flush the printer at their end; what a last close finds adds nothing.
  }
  return ending;
}
}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<ProgramOutcome(Console&, Printer&)>& body) {
  open_standard_descriptors();
  std::optional<CommandLine> line = parse_command_line(argc, argv, info);
  if (!line) return exit_status::usage;
  // Before ncurses starts, so that it leaves these signals to us (and SIGPIPE ignored
  // before anything is written).
  install_exit_guard();
  if (line->help) {
    print_help(info);
    return finish_standard_output(info.name, exit_status::normal);
  }
  if (line->version) {
    write_standard_output(std::string(info.name) + " " + std::string(program_version) + "\n");
    return finish_standard_output(info.name, exit_status::normal);
  }
  // A printer path that can never take output is said before any screen, rather than at
  // the first printed line after the whole dialogue. The default file is not checked: a
  // run that prints nothing needs no writable current directory.
  if (line->printer_given) {
    if (const std::optional<std::string> refusal = printer_path_refusal(line->printer_path)) {
      std::fprintf(stderr, "%s: --printer %s: %s; %s\n", info.name, line->printer_path.c_str(),
                   refusal->c_str(), usage_line(info).c_str());
      return exit_status::usage;
    }
  }

  Printer printer;
  printer.path = line->printer_path;
  Console console;
  Ending ending;

  if (!isatty(STDIN_FILENO)) {
    HeadlessInput input;
    input.fd = STDIN_FILENO;
    console.io = headless_console_io(input);
    ending = run_body(console, printer, info.name, body);
    write_standard_output(headless_screen_text(console.screen));
  } else {
    set_locale_for_terminal();
    TerminalFront front;
    TerminalSize size;
    switch (terminal_front_start(front, size)) {
      case FrontStart::too_small:
        std::fprintf(stderr, "%s: the terminal is %d x %d; it must be at least %d x %d\n",
                     info.name, size.columns, size.rows, screen_columns, screen_rows);
        return exit_status::usage;
      case FrontStart::no_terminal:
        std::fprintf(stderr, "%s: cannot use this terminal (TERM=%s)\n", info.name,
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return exit_status::usage;
      case FrontStart::started:
        break;
    }
    {
      const FrontInUse in_use{front};
      console.io = terminal_console_io(front);
      ending = run_body(console, printer, info.name, body);
    }
    if (ending.status == exit_status::failure_report)
      write_standard_output(plain_screen_text(console.screen));
  }
  if (!ending.diagnostic.empty()) std::fprintf(stderr, "%s\n", ending.diagnostic.c_str());
  return finish_standard_output(info.name, ending.status);
}
