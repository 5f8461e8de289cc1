// SIGINT (Ctrl-C), SIGTERM and SIGHUP at the start-up screen, at a prompt and in the middle
// of a long report, in a real terminal: the program ends with 128 + the signal, the terminal is
// restored, and no file is left half-written (velcon's data file being typed stays as it was
// stored).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/headless_case.h"

using namespace headless_case;

namespace {

namespace fs = std::filesystem;

struct StopCase {
  const char* name;
  int signal_number;  // 0: Ctrl-C typed on the terminal
  int status;
};

const StopCase stop_cases[] = {{"CtrlC", 0, 130}, {"Term", SIGTERM, 143}, {"Hangup", SIGHUP, 129}};

void stop(TmuxSession& tmux, const StopCase& c) {
  if (c.signal_number == 0) {
    tmux.send_keys({"C-c"});
    return;
  }
  const int pid = tmux.program_pid();
  ASSERT_GT(pid, 0) << tmux.dump();
  ASSERT_EQ(kill(pid, c.signal_number), 0);
}

void expect_ended_and_restored(TmuxSession& tmux, const StopCase& c) {
  EXPECT_EQ(tmux.wait_exit(), c.status) << tmux.dump();
  EXPECT_TRUE(tmux.terminal_modes_restored()) << "stty modes differ after the program";
  EXPECT_EQ(tmux.pane_format("#{alternate_on} #{cursor_flag}"), "0 1");
}

// The program itself is the pane's command (no date faking: the signal goes to it).
TmuxSession start(const fs::path& directory, const std::string& program,
                  const std::vector<std::string>& arguments = {}) {
  TmuxOptions options;
  options.directory = directory;
  std::vector<std::string> argv = {built_program(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return TmuxSession::start_program(argv, options);
}

// Types an answer and waits for the text that follows it.
void answer(TmuxSession& tmux, const std::string& text, const std::string& next) {
  tmux.send_text(text);
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text(next)) << "after " << text << "\n" << tmux.dump();
}

// From velmar's start-up screen past the notice to the prompt for the data file's name.
void to_data_file_name(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.wait_for_text("HIT ANY KEY")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME =")) << tmux.dump();
}

// From the data file's name (HONOLULU.TID, from 2024/01/01 to ending_date) past the report
// offers, declining all but the plot, to the question whether the plot is printed.
void to_printed_plot_offer(TmuxSession& tmux, const std::string& ending_date) {
  answer(tmux, "HONOLULU.TID", "STARTING DATE");
  answer(tmux, "2024/01/01", "ENDING   DATE");
  answer(tmux, ending_date, "DISPLAY ASTRONOMICAL FACTORS");
  answer(tmux, "N", "HIGHS AND LOWS");
  answer(tmux, "N", "HOURLY HEIGHTS");
  answer(tmux, "N", "PLOT HEIGHTS");
  answer(tmux, "Y", "PRINT PLOT OF HEIGHTS");
}

// From velcon's first question through station HARBOR (English, harmonic constants, tides)
// to the prompt for the first component (confirming the replacement of a stored HARBOR.TID
// when there is one); its data file's temporary file is then open.
void to_first_component(TmuxSession& tmux, bool replaces_stored = false) {
  ASSERT_TRUE(tmux.wait_for_text("NAME AND LOCATION OF STATION")) << tmux.dump();
  answer(tmux, "HARBOR", "DATA FILE NAME");
  answer(tmux, "HARBOR", "ENGLISH OR METRIC");
  answer(tmux, "E", "HARMONIC CONSTANTS OR DIFFERENCES");
  answer(tmux, "H", "TIDES OR CURRENTS");
  if (replaces_stored) {
    answer(tmux, "T", "REPLACE IT");
    answer(tmux, "Y", "COMPONENT");
  } else {
    answer(tmux, "T", "COMPONENT");
  }
}

TEST(StopSignals, VelmarAtTheStartUpScreen) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    TmuxSession tmux = start(scratch.path(), "velmar");
    ASSERT_TRUE(tmux.wait_for_text("HIT ANY KEY TO CONTINUE.")) << tmux.dump();
    stop(tmux, c);
    expect_ended_and_restored(tmux, c);
    // Back on the normal screen, which the program never wrote to.
    expect_screen_rows(tmux.rows(), std::vector<std::string>(25));
  }
}

TEST(StopSignals, VelmarAtAPrompt) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    TmuxSession tmux = start(scratch.path(), "velmar");
    ASSERT_NO_FATAL_FAILURE(to_data_file_name(tmux));
    tmux.send_text("HONO");  // a half-typed answer
    ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME = HONO")) << tmux.dump();
    stop(tmux, c);
    expect_ended_and_restored(tmux, c);
    EXPECT_EQ(directory_names(scratch.path()),
              (std::vector<std::string>{"HONOLULU.TID", "STALIST.T&C"}));
  }
}

TEST(StopSignals, VelmarInTheMiddleOfALongPrintedPlot) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    TmuxSession tmux = start(scratch.path(), "velmar", {"--printer", "plot.prn"});
    ASSERT_NO_FATAL_FAILURE(to_data_file_name(tmux));
    ASSERT_NO_FATAL_FAILURE(to_printed_plot_offer(tmux, "2027/09/26"));  // 1365 days
    answer(tmux, "Y", "TIME INTERVAL IN HOURS");
    // Some 16 million plot lines: the plot is still running when the signal comes.
    answer(tmux, "0.001", "TYPE 'Q' TO QUIT.");
    ASSERT_TRUE(tmux.wait_for_text("\u2502")) << tmux.dump();  // plot lines are drawn
    stop(tmux, c);
    expect_ended_and_restored(tmux, c);
    // The printer file holds the plot's heading and as much of the plot as was printed.
    const std::string printed = read_file_bytes(scratch.path() / "plot.prn");
    EXPECT_EQ(printed.substr(0, 3), "\x1Bt\x01") << "the plot's printer set-up comes first";
    EXPECT_EQ(directory_names(scratch.path()),
              (std::vector<std::string>{"HONOLULU.TID", "STALIST.T&C", "plot.prn"}));
  }
}

TEST(StopSignals, VelconWhileADataFileIsBeingWrittenLeavesTheStoredOne) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string stored = "an earlier station\r\n\x1A";
    write_file_bytes(scratch.path() / "HARBOR.TID", stored);
    TmuxSession tmux = start(scratch.path(), "velcon");
    ASSERT_NO_FATAL_FAILURE(to_first_component(tmux, true));
    // Z0 and M2 are typed: the first two lines of the data file are in its temporary file.
    answer(tmux, "1.5", "M2");
    answer(tmux, "1.25", "?");
    // Besides the stored file, the temporary file of the one being typed.
    ASSERT_EQ(directory_names(scratch.path()).size(), 2u);
    stop(tmux, c);
    expect_ended_and_restored(tmux, c);
    EXPECT_EQ(read_file_bytes(scratch.path() / "HARBOR.TID"), stored);
    // No temporary file is left, and no record: it is written with the complete file.
    EXPECT_EQ(directory_names(scratch.path()), (std::vector<std::string>{"HARBOR.TID"}));
  }
}

}  // namespace

namespace {

// SIGQUIT (Ctrl-\) and the fatal signals end the program at once: the terminal is put back
// (modes, normal screen, cursor) before it dies of the signal, and velcon's temporary file
// is removed.
TEST(EndingSignals, TerminalRestoredAndTemporaryFileRemovedBeforeTheProgramDies) {
  const struct {
    const char* name;
    int signal_number;
  } cases[] = {{"SIGQUIT", SIGQUIT},
               {"SIGSEGV", SIGSEGV},
               {"SIGABRT", SIGABRT},
               {"SIGBUS", SIGBUS},
               {"SIGFPE", SIGFPE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    TmuxSession tmux = start(scratch.path(), "velcon");
    ASSERT_NO_FATAL_FAILURE(to_first_component(tmux));
    ASSERT_EQ(directory_names(scratch.path()).size(), 1u) << "the temporary file";
    const int pid = tmux.program_pid();
    ASSERT_GT(pid, 0) << tmux.dump();
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    EXPECT_EQ(tmux.wait_exit(), 128 + c.signal_number) << tmux.dump();
    EXPECT_TRUE(tmux.terminal_modes_restored()) << "stty modes differ after the program";
    EXPECT_EQ(tmux.pane_format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_EQ(directory_names(scratch.path()), std::vector<std::string>{});
  }
}

// A printer that is a FIFO nobody reads yet keeps the report waiting in the printer's open;
// a stop signal then ends the program like anywhere else.
TEST(StopSignals, VelmarWaitingForAPrinterFifoToBeRead) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    ASSERT_EQ(mkfifo((scratch.path() / "spooler").c_str(), 0666), 0);
    TmuxSession tmux = start(scratch.path(), "velmar", {"--printer", "spooler"});
    ASSERT_NO_FATAL_FAILURE(to_data_file_name(tmux));
    ASSERT_NO_FATAL_FAILURE(to_printed_plot_offer(tmux, "2024/01/01"));
    tmux.send_text("Y");  // the printer is opened for the printed plot
    tmux.send_keys({"Enter"});
    // The plot waits in the printer's open for a reader: give it a moment to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop(tmux, c);
    expect_ended_and_restored(tmux, c);
  }
}

// A terminal that cannot address the cursor cannot show the screen: refused like an
// unknown one, before anything is drawn.
TEST(TerminalChecks, DumbTerminalIsRefusedWithStatus2) {
  for (const char* program : {"velmar", "velcon"}) {
    SCOPED_TRACE(program);
    ScratchDirectory scratch;
    TmuxOptions options;
    options.directory = scratch.path();
    options.environment = {{"TERM", "dumb"}};
    TmuxSession tmux = TmuxSession::start_program({built_program(program).string()}, options);
    EXPECT_EQ(tmux.wait_exit(), 2) << tmux.dump();
    EXPECT_TRUE(tmux.wait_for_text(std::string(program) + ": cannot use this terminal (TERM=dumb)"))
        << tmux.dump();
    EXPECT_TRUE(tmux.terminal_modes_restored());
    EXPECT_EQ(directory_names(scratch.path()), std::vector<std::string>{});
  }
}

}  // namespace
