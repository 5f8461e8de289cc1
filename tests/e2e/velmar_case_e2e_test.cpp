// One velmar case from start to "DO ANOTHER CASE (Y/N) ? ", run as the real program: headless
// with its answers on standard input, and in a real 80 x 25 terminal. The date is fixed
// with faketime so that the title row can be compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

const std::vector<std::string> faketime = {"/usr/bin/faketime", "2024-07-04 12:00:00"};

std::vector<std::string> velmar_command() {
  std::vector<std::string> argv = faketime;
  argv.push_back(built_program("velmar").string());
  return argv;
}

void write_station(const ScratchDirectory& scratch) {
  write_file_bytes(scratch.path() / "STALIST.T&C",
                   station_list({record("HONOLULU, OAHU, HAWAII", "HONOLULU.TID")}));
  write_file_bytes(scratch.path() / "HONOLULU.TID", station_file());
}

// The last screen of a case whose four offers were declined.
std::vector<std::string> another_case_screen() {
  std::vector<std::string> rows = {title_row(), "", "",
                                   "COMPUTE HEIGHTS FOR GIVEN DATES AND TIMES (Y/N) ?  N"};
  rows.resize(24);
  rows.push_back(std::string(24, ' ') + "DO ANOTHER CASE (Y/N) ?");
  return rows;
}

TEST(VelmarCase, HeadlessRunReachesAnotherCaseQuestion) {
  ScratchDirectory scratch;
  write_station(scratch);
  // Two keys for the start-up and notice screens, then the answers; the input ends where
  // the program asks for another case.
  const std::string input = "x HONOLULU.TID\n2024/07/04\n2024/07/05\nN\nN\nN\nN\nN\n";

  const ProgramRun run = run_program_headless(velmar_command(), input, scratch.path());

  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, "input ended\n");
  EXPECT_EQ(output_lines(run.out), another_case_screen()) << run.out;
}

TEST(VelmarCase, HeadlessRunEndsWithTheFailureReportForAShortStationFile) {
  ScratchDirectory scratch;
  write_station(scratch);
  write_file_bytes(scratch.path() / "EARLY.TID", station_file().substr(0, 200));

  const ProgramRun run = run_program_headless(velmar_command(), "xxEARLY.TID\n", scratch.path());

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("62"), std::string::npos) << run.err;
  const std::vector<std::string> lines = output_lines(run.out);
  ASSERT_EQ(lines.size(), 25u) << run.out;
  EXPECT_EQ(lines[8], "DATA FILE NAME = EARLY.TID");
  EXPECT_EQ(lines[9], "ERROR #" + std::string(8, ' ') + "62" + std::string(12, ' ') + "AT LINE" +
                          std::string(7, ' ') + "121");
}

TEST(VelmarCase, TerminalRunReachesAnotherCaseQuestionAndEnds) {
  ScratchDirectory scratch;
  write_station(scratch);
  TmuxOptions options;
  options.directory = scratch.path();
  TmuxSession tmux = TmuxSession::start_program(velmar_command(), options);

  ASSERT_TRUE(tmux.wait_for_text("Version 1.5")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
  tmux.send_keys({"F1"});
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME =")) << tmux.dump();
  const auto answer = [&tmux](const std::string& text, const std::string& next) {
    tmux.send_text(text);
    tmux.send_keys({"Enter"});
    return tmux.wait_for_text(next);
  };
  ASSERT_TRUE(answer("HONOLULU.TID", "STARTING DATE")) << tmux.dump();
  ASSERT_TRUE(answer("2024/07/04", "ENDING   DATE")) << tmux.dump();
  ASSERT_TRUE(answer("2024/07/05", "DISPLAY ASTRONOMICAL FACTORS")) << tmux.dump();
  ASSERT_TRUE(answer("N", "HIGHS AND LOWS")) << tmux.dump();
  ASSERT_TRUE(answer("N", "HOURLY HEIGHTS")) << tmux.dump();
  ASSERT_TRUE(answer("N", "PLOT HEIGHTS")) << tmux.dump();
  ASSERT_TRUE(answer("N", "GIVEN DATES AND TIMES")) << tmux.dump();
  ASSERT_TRUE(answer("N", "DO ANOTHER CASE")) << tmux.dump();

  EXPECT_EQ(tmux.rows(), another_case_screen()) << tmux.dump();

  tmux.send_text("N");
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_exit(), 0) << tmux.dump();
  EXPECT_TRUE(tmux.terminal_modes_restored());
}

}  // namespace
