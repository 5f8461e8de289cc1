// The program shell end to end: the command line, keys through a real terminal, and the
// last screen left on the terminal after a failure report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"

namespace {
std::string self_path() {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::vector<std::string> demo(const std::string& mode, std::vector<std::string> arguments = {}) {
  std::vector<std::string> argv = {self_path(), "--shell-demo", mode};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}
}  // namespace

TEST(CommandLine, HelpVersionAndUsageErrors) {
  ScratchDirectory directory;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_start;  // what standard output starts with
    std::string err;
  };
  const std::string usage = "usage: velmar [--printer PATH] [--help] [--version]";
  const Case cases[] = {
      {{"--version"}, 0, "velmar 1.5\n", ""},
      {{"--help"}, 0, usage + "\n", ""},
      {{"--bogus"}, 2, "", "velmar: unknown argument '--bogus'; " + usage + "\n"},
      {{"extra"}, 2, "", "velmar: unknown argument 'extra'; " + usage + "\n"},
      {{"--printer"}, 2, "", "velmar: --printer needs a PATH; " + usage + "\n"},
      {{"--printer", ""}, 2, "", "velmar: --printer needs a PATH; " + usage + "\n"},
      {{"--version", "-x"}, 2, "", "velmar: unknown argument '-x'; " + usage + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {built_program("velmar").string()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.front());
    ProgramRun run = run_program_headless(argv, "", directory.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
    if (c.out_start.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
  }
  // Nothing was started, so no printer file appeared.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "LPT1.PRN"));
}

// A printer path that can never take output is a usage error before any screen, in both
// programs, and nothing is created; one that can is taken (the run then starts and, with no
// keys, ends as input that ended early) and creates nothing before the first printed line.
TEST(CommandLine, PrinterPathsThatCanNeverTakeOutputAreRefusedAtStartUp) {
  ScratchDirectory directory;
  const std::filesystem::path d = directory.path();
  std::filesystem::create_directory(d / "locked");
  std::filesystem::permissions(
      d / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes in any folder
  struct Case {
    std::string path;
    int status;
    std::string why;  // after "--printer PATH: "
  };
  const std::vector<Case> cases = {
      {(d / "no/such/dir/x.prn").string(), 2,
       "the folder " + (d / "no/such/dir").string() + " does not exist"},
      {d.string(), 2, "it is a directory"},
      {(d / "STALIST.T&C/x.prn").string(), 2, (d / "STALIST.T&C").string() + " is not a folder"},
      {(d / "locked/x.prn").string(), root ? 3 : 2,
       root ? "" : "the folder " + (d / "locked").string() + " cannot be written"},
      {(d / "new.prn").string(), 3, ""},
      {"relative.prn", 3, ""},
  };
  { std::ofstream list(d / "STALIST.T&C"); }
  for (const char* program : {"velmar", "velcon"}) {
    const std::string usage =
        std::string("usage: ") + program + " [--printer PATH] [--help] [--version]";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " --printer " + c.path);
      ProgramRun run = run_program_headless({built_program(program).string(), "--printer", c.path},
                                            "", directory.path());
      EXPECT_EQ(run.status, c.status) << run.err;
      if (c.status == 2) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(program) + ": --printer " + c.path + ": " + c.why + "; " +
                               usage + "\n");
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(d / "no"));
  EXPECT_FALSE(std::filesystem::exists(d / "new.prn"));
  EXPECT_FALSE(std::filesystem::exists(d / "relative.prn"));
  std::filesystem::permissions(d / "locked", std::filesystem::perms::owner_all);
}

TEST(CommandLine, VelconAnswersVersionToo) {
  ProgramRun run = run_program_headless({built_program("velcon").string(), "--version"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "velcon 1.5\n");
}

TEST(TerminalKeys, ArriveAsThePcDeliveredThem) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  TmuxSession tmux = TmuxSession::start_program(demo("keys"), options);
  ASSERT_TRUE(tmux.wait_for_text("READY")) << tmux.dump();
  struct Case {
    std::vector<std::string> tmux_keys;  // tmux key names, or one literal text after "-l"
    std::string shown;
  };
  const Case cases[] = {
      {{"a"}, "K97"},     {{"Enter"}, "K13"},    {{"BSpace"}, "K8"},    {{"C-h"}, "K8"},
      {{"Tab"}, "K9"},    {{"Left"}, "E75"},     {{"Right"}, "E77"},    {{"Up"}, "E72"},
      {{"Down"}, "E80"},  {{"Home"}, "E71"},     {{"End"}, "E79"},      {{"PPage"}, "E73"},
      {{"NPage"}, "E81"}, {{"IC"}, "E82"},       {{"DC"}, "E83"},       {{"F1"}, "E59"},
      {{"F10"}, "E68"},   {{"-l", "é"}, "K130"}, {{"-l", "°"}, "K248"}, {{"Escape"}, "K27"},
  };
  int row = 1;  // READY is row 1; each key shows on the next row
  for (const Case& c : cases) {
    if (c.tmux_keys.front() == "-l") {
      tmux.send_text(c.tmux_keys.back());
    } else {
      tmux.send_keys(c.tmux_keys);
    }
    ++row;
    bool shown = tmux.wait_for([row](const TmuxSession::Rows& rows) {
      return static_cast<int>(rows.size()) >= row && !rows[row - 1].empty();
    });
    ASSERT_TRUE(shown) << c.shown << "\n" << tmux.dump();
    EXPECT_EQ(tmux.rows()[row - 1], c.shown) << c.tmux_keys.back();
  }
  // A character that code page 437 lacks is no key: the next key takes the next row.
  tmux.send_text("€");
  tmux.send_text("b");
  ASSERT_TRUE(tmux.wait_for_text("K98")) << tmux.dump();
  EXPECT_EQ(tmux.rows()[row], "K98") << tmux.dump();
  tmux.send_text("q");
  ASSERT_TRUE(tmux.wait_for_text("DONE")) << tmux.dump();
  tmux.send_text("x");
  EXPECT_EQ(tmux.wait_exit(), 0);
  EXPECT_TRUE(tmux.terminal_modes_restored());
}

TEST(FailureReport, LeavesTheLastScreenOnTheTerminalThenTheReasonOnStandardError) {
  ScratchDirectory directory;
  TmuxOptions options;
  options.directory = directory.path();
  TmuxSession tmux = TmuxSession::start_program(demo("failure"), options);
  EXPECT_EQ(tmux.wait_exit(), 1);
  EXPECT_TRUE(tmux.terminal_modes_restored());
  std::vector<std::string> want(25);
  want[0] = "THE SCREEN BEFORE THE FAILURE";
  want[1] = "ERROR #       61            AT LINE      11";
  want[2] = "LPT1.PRN: No space left on device";
  EXPECT_EQ(tmux.rows(), want) << tmux.dump();
  EXPECT_EQ(tmux.pane_format("#{alternate_on}"), "0");
}

// In a real terminal: a printer path into a folder that does not exist ends both programs
// at once with the usage message and status 2, before any screen (no key is ever sent),
// and nothing is created, neither the folder nor a file where they ran.
TEST(CommandLine, PrinterIntoAMissingFolderIsRefusedInATerminalBeforeAnyScreen) {
  const std::filesystem::path printer = "/no/such/dir/x.prn";
  ASSERT_FALSE(std::filesystem::exists("/no"));
  for (const char* program : {"velmar", "velcon"}) {
    SCOPED_TRACE(program);
    ScratchDirectory scratch;
    TmuxOptions options;
    options.directory = scratch.path();
    TmuxSession tmux = TmuxSession::start_program(
        {built_program(program).string(), "--printer", printer.string()}, options);
    EXPECT_EQ(tmux.wait_exit(std::chrono::seconds(30)), 2) << tmux.dump();
    // One line of 129 characters, wrapped at column 80.
    const std::string message = std::string(program) +
                                ": --printer /no/such/dir/x.prn: the folder /no/such/dir does not "
                                "exist; usage: " +
                                program + " [--printer PATH] [--help] [--version]";
    std::vector<std::string> want = {message.substr(0, 80), message.substr(80)};
    want.resize(25);
    EXPECT_TRUE(tmux.wait_for([&want](const TmuxSession::Rows& rows) { return rows == want; }))
        << tmux.dump();
    EXPECT_TRUE(tmux.terminal_modes_restored());
    EXPECT_EQ(directory_names(scratch.path()), std::vector<std::string>{});
  }
  EXPECT_FALSE(std::filesystem::exists("/no"));
}
