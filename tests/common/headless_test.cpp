// The program shell run headless: standard input through a pipe as the keys, the final
// screen on standard output, the exit status and standard error at each way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/headless_io.h"
#include "common/program_shell.h"
#include "support/test_support.h"

namespace {
using Body = std::function<ProgramOutcome(Console&, Printer&)>;

// The status is the child's exit status, or 1000 plus the signal number when a signal killed it.
struct ShellRun {
  int status = -1;
  std::vector<std::string> out_lines;
  std::string err;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  // A pipe reports its end when every copy of its write end is closed, so this returns once the
  // child is gone and the parent has closed its own copy.
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line end is marked, so that output missing its final line end cannot pass
  // as complete.
  if (!line.empty()) lines.push_back(line + "<no line end>");
  return lines;
}

// Runs run_program in a child process with `input` on a pipe as standard input. With
// `signal_number` set, the input stays open and the child gets that signal once the body
// has written a byte to the ready pipe (its descriptor is passed to the body).
ShellRun run_shell(const std::vector<std::string>& arguments, const std::string& input,
                   const std::function<ProgramOutcome(Console&, Printer&, int ready_fd)>& body,
                   int signal_number = 0) {
  int in[2], out[2], err[2], ready[2];
  // The single bars make all four calls run, whatever the earlier ones return; one that gives -1
  // makes the whole result nonzero.
  EXPECT_EQ(pipe(in) | pipe(out) | pipe(err) | pipe(ready), 0);
  // Output still buffered at the fork would be copied into the child and written a second time,
  // into the pipe under test.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The child must close its copy of in[1]: while it holds one, its own standard input never
    // comes to an end. ready[1] stays open for the body.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], ready[0]}) close(fd);
    std::vector<std::string> argv_text = {"velmar"};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in argv_text, which must not be changed in number from
    // here on.
    for (std::string& argument : argv_text) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const ProgramInfo info{"velmar", "test program"};
    int status = run_program(
        static_cast<int>(argv_text.size()), argv.data(), info,
        [&](Console& console, Printer& printer) { return body(console, printer, ready[1]); });
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit leaves out the exit handlers and destructors the child inherited from the test
    // program. It does not flush stdio either, hence the two flushes before it.
    _exit(status);
  }
  close(in[0]);
  // With its own copies of the write ends open, the parent would wait forever in read_all. Closing
  // ready[1] likewise lets the read of the ready byte return 0 if the child ends without sending
  // it.
  close(out[1]);
  close(err[1]);
  close(ready[1]);
  // The whole input is written before any output is read, so it has to fit into the pipe's buffer,
  // as the short inputs here do.
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  if (signal_number == 0) {
    close(in[1]);
  } else {
    char byte;
    // Waits for the body to report itself, so that the signal does not arrive while the child is
    // still starting up.
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, signal_number);
  }
  ShellRun run;
  run.out_lines = lines_of(read_all(out[0]));
  run.err = read_all(err[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  // The offset keeps the two ways of ending apart: a child killed by SIGINT gives 1002, one that
  // handled it and exited gives 130.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1000 + WTERMSIG(wait_status);
  for (int fd : {out[0], err[0], ready[0]}) close(fd);
  // Closed after the child has ended, so that its key wait could not have been ended by the end of
  // the input.
  if (signal_number != 0) close(in[1]);
  return run;
}

// The 25 rows of a final screen whose first rows are `top`.
std::vector<std::string> screen_of(std::vector<std::string> top) {
  // The added rows are empty strings, which match blank rows because trailing blanks are not
  // written.
  top.resize(25);
  return top;
}

// Two answers read with echo, then a line that shows them.
ProgramOutcome two_answers(Console& console, Printer&, int) {
  console_print(console, "FIRST? ");
  std::string first = console_read_line(console, AnswerEnd::next_row);
  console_print(console, "SECOND? ");
  std::string second = console_read_line(console, AnswerEnd::next_row);
  console_print_line(console, "GOT " + first + "," + second);
  return {};
}
}  // namespace

TEST(Headless, InputDecidesHowTheRunEnds) {
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::vector<std::string> screen_top;
    std::string err;
  };
  // CR LF has to count as one Enter: taken as two, "ABC\r\nDEF" would give an empty second answer.
  // In the last case a zero byte and the byte after it form one extended key. Its literal is split
  // because "\x4bB" would be read as a single hex escape, and its length of 9 is given because of
  // the NULs.
  const std::vector<Case> cases = {
      {"CR LF lines", "ABC\r\nDEF\r\n", 0, {"FIRST? ABC", "SECOND? DEF", "GOT ABC,DEF"}, ""},
      {"LF lines", "ABC\nDEF\n", 0, {"FIRST? ABC", "SECOND? DEF", "GOT ABC,DEF"}, ""},
      {"CR lines, empty second", "ABC\r\r", 0, {"FIRST? ABC", "SECOND?", "GOT ABC,"}, ""},
      {"input ends in a line", "ABC\r\nDE", 3, {"FIRST? ABC", "SECOND? DE"}, "input ended\n"},
      {"input ends before a line", "ABC\r\n", 3, {"FIRST? ABC", "SECOND?"}, "input ended\n"},
      {"no input", "", 3, {"FIRST?"}, "input ended\n"},
      {"extended keys are not typed",
       std::string("A\0\x4b"
                   "B\r\0\x3bZ\r",
                   9),
       0,
       {"FIRST? AB", "SECOND? Z", "GOT AB,Z"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRun run = run_shell({}, c.input, two_answers);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out_lines, screen_of(c.screen_top));
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Headless, AFailureReportLeavesItsScreenOnStdoutAndItsReasonOnStderr) {
  ShellRun run = run_shell({}, "", [](Console& console, Printer&, int) -> ProgramOutcome {
    console_print_line(console, "ERROR #       53            AT LINE      120");
    // The reason is given without a line end; the shell adds it when writing to standard error.
    return {exit_status::failure_report, "TIDES.TID: No such file or directory"};
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out_lines, screen_of({"ERROR #       53            AT LINE      120"}));
  EXPECT_EQ(run.err, "TIDES.TID: No such file or directory\n");
}

TEST(Headless, AFailureThatEscapesTheProgramIsStillAFailureNotACrash) {
  ShellRun run = run_shell({}, "", [](Console& console, Printer&, int) -> ProgramOutcome {
    console_print_line(console, "BEFORE");
    // Throws out of the body, which therefore needs no return. The shell turns the Failure into
    // status 1 and one line with code, location and detail, and still prints the screen as it
    // stood.
    fail(failure_code::device_fault, 11, "LPT1.PRN: Input/output error");
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out_lines, screen_of({"BEFORE"}));
  EXPECT_EQ(run.err, "velmar: error 25 (device fault) at line 11: LPT1.PRN: Input/output error\n");
}

TEST(Headless, APollFindsNoKeyEvenWithInputWaiting) {
  ShellRun run = run_shell({}, "Q\r", [](Console& console, Printer&, int) -> ProgramOutcome {
    int found = 0;
    // Many polls are made so that one that took the waiting Q, even late, would be counted. The
    // key wait after them must still get it: 'Q' is 81.
    for (int i = 0; i < 1000; ++i) found += console_poll_key(console).has_value() ? 1 : 0;
    console_print_line(console, "POLLS FOUND " + std::to_string(found));
    // The waiting input is still there for the next key wait.
    Key key = console_wait_key(console);
    console_print_line(console, "KEY " + std::to_string(key.code));
    return {};
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out_lines, screen_of({"POLLS FOUND 0", "KEY 81"}));
}

// The body prints the path it was given, which makes the effect of the arguments visible on the
// final screen. Without an option it is LPT1.PRN, and the option's value may follow as a separate
// argument or after an equals sign.
TEST(Headless, ThePrinterGoesWhereTheCommandLineSays) {
  auto show_path = [](Console& console, Printer& printer, int) -> ProgramOutcome {
    console_print_line(console, printer.path);
    return {};
  };
  EXPECT_EQ(run_shell({}, "", show_path).out_lines, screen_of({"LPT1.PRN"}));
  // A device that exists (a printer path whose folder is missing is refused at start-up).
  EXPECT_EQ(run_shell({"--printer", "/dev/null"}, "", show_path).out_lines,
            screen_of({"/dev/null"}));
  EXPECT_EQ(run_shell({"--printer=out.prn"}, "", show_path).out_lines, screen_of({"out.prn"}));
}

namespace {
// Notes on the screen, when destroyed, that the stack was unwound.
struct UnwindMarker {
  // A reference, so the console must outlive the marker; it does, as the shell owns the console
  // and the marker is local to the body.
  Console& console;
  ~UnwindMarker() { console_print_line(console, "UNWOUND"); }
};
}  // namespace

TEST(Headless, AStopSignalUnwindsTheStackAndEndsWith128PlusTheSignal) {
  struct Case {
    int signal_number;
    int status;
  };
  // The expected statuses are 128 plus 2, 15 and 1, written out so that they do not depend on the
  // constants.
  for (const Case& c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    SCOPED_TRACE(c.signal_number);
    ShellRun run = run_shell(
        {}, "",
        [](Console& console, Printer&, int ready_fd) -> ProgramOutcome {
          UnwindMarker marker{console};
          console_print_line(console, "WAITING");
          // Sent after WAITING is on the screen, so the signal cannot come before that row exists.
          EXPECT_EQ(write(ready_fd, "r", 1), 1);
          // No key can come, as the input is open but empty. The signal has to end this wait by an
          // exception: an exit on the spot would leave out the UNWOUND row, and a normal return
          // would print A KEY CAME.
          console_wait_key(console);
          console_print_line(console, "A KEY CAME");
          return {};
        },
        c.signal_number);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out_lines, screen_of({"WAITING", "UNWOUND"}));
    EXPECT_EQ(run.err, "");
  }
}

TEST(HeadlessScreenText, IsTwentyFiveLinesOfUtf8WithoutTrailingBlanks) {
  Screen screen;
  // Column 5 leaves four blanks before the box, which are kept, while the two printed after it are
  // dropped as trailing.
  screen_locate(screen, 1, 5);
  screen_print(screen, "\xC9\xCD\xBB  ");  // ╔═╗ and two blanks
  // The last cell of the screen. Printing there must not scroll, or the box would leave row 1. The
  // 79 blanks before the degree sign are not trailing and stay.
  screen_locate(screen, 25, 80);
  screen_print(screen, "\xF8");  // °
  // The 23 bare line ends are the empty rows 2 to 24.
  std::string want = "    ╔═╗\n" + std::string(23, '\n') + std::string(79, ' ') + "°\n";
  EXPECT_EQ(headless_screen_text(screen), want);
}
