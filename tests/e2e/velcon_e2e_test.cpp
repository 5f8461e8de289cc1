// End to end: the velcon program, headless from a script, stores a station typed in and
// a station derived from it; the velmar program, headless, then lists both and predicts
// from each.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "harmonic/angles.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct HeadlessRun {
  int status = -1;
  std::vector<std::string> rows;  // the final screen as standard output gives it
  std::string error;
};

// Runs a program of the build in the scratch directory with `input` as standard input.
HeadlessRun run_headless(const fs::path& directory, const std::string& program,
                         const std::string& input) {
  std::string binary = std::string(VELMAR_BINARY_DIR) + "/" + program + "/" + program;
  ProgramRun run = run_program_headless({binary}, input, directory);
  HeadlessRun result{run.status, output_lines(run.out), run.err};
  result.rows.resize(25);
  return result;
}

std::string lines(std::initializer_list<std::string> answers) {
  std::string text;
  for (const std::string& a : answers) text += a + "\r\n";
  return text;
}

// Zero answers for constituents 3 to 37 (S2 is the only one given, after M2's 0).
std::string zero_amplitudes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0\r\n";
  return text;
}

// A given-times row: the typed text, then at column 36 the height ("###.##"), at 44 the
// rate and at 54 the acceleration ("###.###").
std::string given_time_row(const std::string& typed, double height, double rate,
                           double acceleration) {
  std::string row = "DATE/TIME = " + typed;
  row.resize(35, ' ');
  row += format_using(height, "###.##");
  row.resize(43, ' ');
  row += format_using(rate, "###.###");
  row.resize(53, ' ');
  row += format_using(acceleration, "###.###");
  return row;
}

// S2 alone: the equilibrium argument of S2 is 2T, a whole number of turns at 00:00 of
// every day, its node factor 1; so at h hours after midnight the height is
// z0 + A cos(30 h - epoch) (degrees), the rate its derivative per hour.
struct S2Value {
  double height, rate, acceleration;
};
S2Value s2_tide(double z0, double amplitude, double epoch_degrees, double hour) {
  const double w = 30 * deg_to_rad;  // radians per hour
  double theta = (30 * hour - epoch_degrees) * deg_to_rad;
  return {z0 + amplitude * std::cos(theta), -amplitude * w * std::sin(theta),
          -amplitude * w * w * std::cos(theta)};
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(VelconEndToEnd, StoredStationsAreListedAndPredictedByVelmar) {
  ScratchDirectory scratch;

  // velcon: a tide station with Z0 1.5 and S2 1.0 at minus-epoch -90, then a station
  // derived from it one hour later and half a foot higher.
  std::string velcon_input = "E2E HARBOR\r";
  velcon_input += lines({"HARBOR", "E", "H", "T", "1.5", "0", "1", "-90"});
  velcon_input += zero_amplitudes(35);
  velcon_input += lines({"N", "Y"});
  velcon_input += "E2E SUB\r";
  velcon_input +=
      lines({"SUB", "E", "D", "HARBOR.TID", "+1:00", "+1:00", "N", "+0.5", "+0.5", "N"});
  HeadlessRun velcon = run_headless(scratch.path(), "velcon", velcon_input);
  ASSERT_EQ(velcon.status, 0) << velcon.error;
  ASSERT_TRUE(fs::exists(scratch.path() / "HARBOR.TID"));
  ASSERT_TRUE(fs::exists(scratch.path() / "SUB.TID"));

  const std::string position = " __\u00B0__._'N ___\u00B0__._'W";
  const std::string harbor_title =
      "E2E HARBOR------------------------------" + position + "--(HARBOR.TID  )";
  const std::string sub_title =
      "E2E SUB---------------------------------" + position + "--(SUB.TID     )";

  // velmar lists both stations (the input ends at its file name prompt).
  HeadlessRun listing = run_headless(scratch.path(), "velmar", "\r\r");
  EXPECT_EQ(listing.status, 3) << listing.error;
  EXPECT_EQ(std::vector<std::string>(listing.rows.begin() + 6, listing.rows.begin() + 10),
            (std::vector<std::string>{harbor_title, sub_title, "", "DATA FILE NAME ="}));

  // Values at whole hours of 1993/05/03 (48 hours after the start), chosen so that none
  // of height, rate and acceleration lies on a zero crossing of its cosine or sine.
  struct Station {
    const char* file;
    const std::string& title;
    double z0, epoch_degrees;
    std::vector<int> hours;
  };
  const Station stations[] = {
      {"HARBOR.TID", harbor_title, 1.5, 90, {1, 2, 4}},
      // Derived: S2 one hour later (epoch 120), Z0 higher by half a foot.
      {"SUB.TID", sub_title, 2.0, 120, {2, 3, 5}},
  };
  for (const Station& station : stations) {
    SCOPED_TRACE(station.file);
    std::string input = "\r\r";  // start-up and notice screens
    input += lines({station.file, "1993/05/01", "1993/05/03", "N", "N", "N", "N", "Y", "N"});
    std::vector<std::string> want;
    for (int hour : station.hours) {
      std::string typed = "1993/05/03/0" + std::to_string(hour) + ":00";
      input += typed + "\r\n";
      S2Value v = s2_tide(station.z0, 1.0, station.epoch_degrees, 48 + hour);
      want.push_back(given_time_row(typed, v.height, v.rate, v.acceleration));
    }
    // The input ends at the next "DATE/TIME = " prompt, with the answers on the screen.
    HeadlessRun velmar = run_headless(scratch.path(), "velmar", input);
    EXPECT_EQ(velmar.status, 3) << velmar.error;
    EXPECT_EQ(velmar.rows[2], station.title);
    EXPECT_EQ(velmar.rows[4], "HEIGHTS IN FEET.");
    EXPECT_EQ(std::vector<std::string>(velmar.rows.begin() + 11, velmar.rows.begin() + 15),
              concat(want, {"DATE/TIME ="}));
  }
}

}  // namespace

namespace {

// A store that failed is what a headless run reports at its end, whatever the answers
// after it: here another case is asked for and the input ends inside it.
TEST(VelconEndToEnd, FailedStoreIsReportedWhenTheInputEndsLater) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path() / "HARBOR.TID");  // no data file can be made there
  const std::string input =
      "HARBOR\r" + lines({"HARBOR", "E", "H", "T"}) + lines({"Y"}) + "SECOND\r" + lines({"SECOND"});
  const HeadlessRun run = run_headless(scratch.path(), "velcon", input);
  EXPECT_EQ(run.status, 1) << run.error;
  EXPECT_TRUE(run.error.starts_with("velcon: error 57 (device input/output error) at line 430: "))
      << run.error;
  EXPECT_TRUE(run.error.ends_with("\nvelcon: input ended before the dialogue did\n")) << run.error;
  EXPECT_EQ(directory_names(scratch.path()), std::vector<std::string>{"HARBOR.TID"});
}

}  // namespace

namespace {

// In a terminal: a data file name that names a stored station is refused once, then
// confirmed; the station is replaced and listed once.
TEST(VelconTerminal, RefusesThenConfirmsReplacingAStoredStation) {
  ScratchDirectory scratch;
  const std::string stored = "an earlier station's file\r\n\x1A";
  write_file_bytes(scratch.path() / "SEATTLE.TID", stored);
  TmuxOptions options;
  options.directory = scratch.path();
  TmuxSession tmux = TmuxSession::start_program({built_program("velcon").string()}, options);
  ASSERT_TRUE(tmux.wait_for_text("NAME AND LOCATION OF STATION")) << tmux.dump();
  tmux.send_text("SEATTLE\r");
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME (EXTENSION WILL BE APPENDED) =")) << tmux.dump();
  tmux.send_text("SEATTLE\r");
  ASSERT_TRUE(tmux.wait_for_text("(E/M)?")) << tmux.dump();
  tmux.send_text("E\r");
  ASSERT_TRUE(tmux.wait_for_text("(H/D) ?")) << tmux.dump();
  tmux.send_text("H\r");
  ASSERT_TRUE(tmux.wait_for_text("(T/C) ?")) << tmux.dump();
  tmux.send_text("T\r");
  ASSERT_TRUE(tmux.wait_for_text("FILE SEATTLE.TID EXISTS - REPLACE IT (Y/N) ?")) << tmux.dump();
  tmux.send_text("N\r");
  ASSERT_TRUE(tmux.wait_for([](const TmuxSession::Rows& rows) {
    return rows.size() > 8 && rows[8].starts_with("DATA FILE NAME");
  })) << tmux.dump();
  EXPECT_EQ(read_file_bytes(scratch.path() / "SEATTLE.TID"), stored);
  tmux.send_text("SEATTLE\r");
  ASSERT_TRUE(tmux.wait_for([](const TmuxSession::Rows& rows) {
    return rows.size() > 10 && rows[10].starts_with("FILE SEATTLE.TID");
  })) << tmux.dump();
  tmux.send_text("Y\r");
  ASSERT_TRUE(tmux.wait_for_text("Z0 (= H0)")) << tmux.dump();
  const TmuxSession::Rows rows = tmux.rows();
  ASSERT_GE(rows.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 15),
            (std::vector<std::string>{"CONSTANTS FOR TIDES OR CURRENTS (T/C) ? T", "",
                                      "FILE SEATTLE.TID EXISTS - REPLACE IT (Y/N) ? N", "",
                                      "DATA FILE NAME (EXTENSION WILL BE APPENDED) = SEATTLE", "",
                                      "FILE SEATTLE.TID EXISTS - REPLACE IT (Y/N) ? Y", "",
                                      "DATA STORED IN FILE         SEATTLE.TID", "",
                                      "Z0 (= H0) IS IN REMARKS COLUMN OF NOS FORM 444."}))
      << tmux.dump();
  // Z0, then an amplitude of 0 for each of the 37 constituents, no inference, no other case.
  tmux.send_text("1\r");
  for (int k = 0; k < 37; ++k) tmux.send_text("0\r");
  tmux.send_text("N\r");
  ASSERT_TRUE(tmux.wait_for_text("DO ANOTHER CASE")) << tmux.dump();
  tmux.send_text("N\r");
  EXPECT_EQ(tmux.wait_exit(), 0) << tmux.dump();
  const std::string replaced = read_file_bytes(scratch.path() / "SEATTLE.TID");
  EXPECT_NE(replaced, stored);
  EXPECT_NE(replaced.find("(SEATTLE.TID )"), std::string::npos);
  const std::string list = read_file_bytes(scratch.path() / "STALIST.T&C");
  EXPECT_EQ(list.find("(SEATTLE.TID )"), list.rfind("(SEATTLE.TID )"));
  EXPECT_NE(list.find("(SEATTLE.TID )"), std::string::npos) << list;
}

}  // namespace
