// The programs in a real 80 x 25 terminal under a locale whose decimal mark is a comma
// (de_DE.UTF-8, made with localedef for the test): velmar's printed reports and velcon's
// stored files are byte for byte those of the same dialogue in the C locale, since numbers
// are read and written with "." in every locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::string>>;

class CommaLocale : public testing::Test {
 protected:
  // The locale, made once for the tests, and why it could not be made.
  static inline fs::path locale_directory;
  static inline std::string not_made;

  static void SetUpTestSuite() {
    locale_directory = fs::temp_directory_path() / ("velmar-locale-" + std::to_string(getpid()));
    fs::create_directories(locale_directory);
    const ProgramRun made =
        run_program_headless({"/usr/bin/env", "localedef", "-i", "de_DE", "-f", "UTF-8",
                              (locale_directory / "de_DE.UTF-8").string()},
                             "", locale_directory);
    // localedef may warn (and exit with 1) and still make a usable locale: the test is
    // whether the locale it made has a decimal comma.
    const ProgramRun point =
        run_program_headless({"/usr/bin/env", "LOCPATH=" + locale_directory.string(),
                              "LC_ALL=de_DE.UTF-8", "locale", "decimal_point"},
                             "", locale_directory);
    if (point.out != ",\n") {
      not_made =
          "no de_DE.UTF-8 locale with a decimal comma could be made with localedef: " + made.err +
          point.err;
    }
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(locale_directory, ignored);
  }

  void SetUp() override {
    if (!not_made.empty()) GTEST_SKIP() << not_made;
  }

  static Environment c_locale() { return {{"LC_ALL", "C"}}; }
  static Environment comma_locale() {
    return {{"LOCPATH", locale_directory.string()}, {"LC_ALL", "de_DE.UTF-8"}};
  }
};

// The program under faketime (the printed headings carry the date), in `directory`.
TmuxSession start(const std::string& program, const fs::path& directory,
                  const Environment& environment, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> argv = {"/usr/bin/faketime", "2024-07-04 12:00:00",
                                   built_program(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  TmuxOptions options;
  options.directory = directory;
  options.environment = environment;
  return TmuxSession::start_program(argv, options);
}

// Types an answer and waits for the text that follows it.
void answer(TmuxSession& tmux, const std::string& text, const std::string& next) {
  tmux.send_text(text);
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text(next)) << "after " << text << "\n" << tmux.dump();
}

// Sends one key and waits for the text that follows it.
void press_key(TmuxSession& tmux, const std::string& next) {
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text(next)) << tmux.dump();
}

// One velmar case at SEAPORT.TID with every display and report printed: the astronomical
// elements and the constituent factors, the highs and lows, the hourly heights, the plot at
// a step of 0.5 hours and two given times (one with decimal minutes). Gives the printer
// file's bytes.
std::string velmar_printout(const Environment& environment) {
  ScratchDirectory scratch;
  fs::copy_file(fixture_path("velcon/SEAPORT.TID"), scratch.path() / "SEAPORT.TID");
  std::string name = "SEAPORT, MAINE";
  name.resize(40, ' ');
  write_file_bytes(scratch.path() / "STALIST.T&C", "\"" + name +
                                                       " 43\xF8"
                                                       "39.5'N 070\xF8"
                                                       "14.8'W--(SEAPORT.TID )\"\r\n\x1A");
  TmuxSession tmux = start("velmar", scratch.path(), environment, {"--printer", "out.prn"});
  const auto fail = [&tmux] { return "\n" + tmux.dump(); };
  EXPECT_TRUE(tmux.wait_for_text("HIT ANY KEY")) << fail();
  press_key(tmux, "NOTICE");
  press_key(tmux, "DATA FILE NAME =");
  answer(tmux, "SEAPORT.TID", "STARTING DATE");
  answer(tmux, "2024/07/04", "ENDING   DATE");
  answer(tmux, "2024/07/05", "DISPLAY ASTRONOMICAL FACTORS");
  answer(tmux, "Y", "PRINT UPDATED ELEMENTS");
  answer(tmux, "Y", "PRINT CONSTITUENT FACTORS");
  answer(tmux, "Y", "HIT ANY KEY");
  press_key(tmux, "COMPUTE HIGHS AND LOWS");
  answer(tmux, "Y", "PRINT   HIGHS AND LOWS");
  answer(tmux, "Y", "HIT ANY KEY");
  press_key(tmux, "COMPUTE HOURLY HEIGHTS");
  answer(tmux, "Y", "PRINT HOURLY HEIGHTS");
  answer(tmux, "Y", "HIT ANY KEY");
  press_key(tmux, "PLOT HEIGHTS");
  answer(tmux, "Y", "PRINT PLOT OF HEIGHTS");
  answer(tmux, "Y", "TIME INTERVAL IN HOURS");
  answer(tmux, "0.5", "HIT ANY KEY");
  press_key(tmux, "GIVEN DATES AND TIMES");
  answer(tmux, "Y", "PRINT HEIGHTS");
  answer(tmux, "Y", "DATE/TIME =");
  int prompts = 1;
  for (const char* given : {"2024/07/04/14:30.5", "2024/07/05/03:15"}) {
    tmux.send_text(given);
    tmux.send_keys({"Enter"});
    // The values follow on the typed text's row, then the next prompt on a row of its own.
    ++prompts;
    EXPECT_TRUE(tmux.wait_for([prompts](const TmuxSession::Rows& rows) {
      int shown = 0;
      for (const std::string& row : rows) shown += row.starts_with("DATE/TIME =") ? 1 : 0;
      return shown == prompts;
    })) << fail();
  }
  answer(tmux, "Q", "DO ANOTHER CASE");
  tmux.send_text("N");
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_exit(), 0) << fail();
  return read_file_bytes(scratch.path() / "out.prn");
}

// Where two byte strings first differ, for a failure message.
std::string first_difference(const std::string& want, const std::string& got) {
  const auto at = std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first;
  return "they differ from byte " + std::to_string(at - want.begin()) + " of " +
         std::to_string(want.size());
}

TEST_F(CommaLocale, VelmarPrintsTheSameBytesAsInTheCLocale) {
  const std::string in_c = velmar_printout(c_locale());
  ASSERT_FALSE(HasFailure());
  const std::string with_comma = velmar_printout(comma_locale());
  EXPECT_TRUE(with_comma == in_c) << first_difference(in_c, with_comma);
}

// Answers typed one by one, each ended by Enter.
void type_answers(TmuxSession& tmux, const std::vector<std::string>& answers) {
  for (const std::string& text : answers) {
    tmux.send_text(text);
    tmux.send_keys({"Enter"});
  }
}

struct StoredFiles {
  std::string seaport, subport, station_list;
};

// Two velcon cases: SEAPORT, MAINE typed in with decimal constants, then SUBPORT derived
// from it by time and height differences (the answers of the velcon dialogue tests, whose
// expected files are worked out apart from the program). Gives the files stored.
StoredFiles velcon_files(const Environment& environment) {
  ScratchDirectory scratch;
  TmuxSession tmux = start("velcon", scratch.path(), environment);
  const auto fail = [&tmux] { return "\n" + tmux.dump(); };
  EXPECT_TRUE(tmux.wait_for_text("NAME AND LOCATION OF STATION")) << fail();
  std::string name = "SEAPORT, MAINE";
  name.resize(40, ' ');
  tmux.send_text(name + " 43\u00B039.5'N 070\u00B014.8'W");  // 61 characters end the entry
  EXPECT_TRUE(tmux.wait_for_text("DATA FILE NAME")) << fail();
  type_answers(tmux, {"SEAPORT", "E", "H", "T", "5.123"});
  // The constant table: amplitude and minus-epoch of the first six constituents, an
  // amplitude of 0 for the others.
  type_answers(tmux, {"4.512", "-101.3", ".711", "-130.2", "1.023", "-73.8", "0.456", "-192.4",
                      "-0.02", "400", "0.372", "-185.6"});
  for (int k = 7; k <= 37; ++k) type_answers(tmux, {"0"});
  type_answers(tmux, {"N"});  // no inferred constituents
  EXPECT_TRUE(tmux.wait_for_text("DO ANOTHER CASE")) << fail();
  type_answers(tmux, {"Y"});
  EXPECT_TRUE(tmux.wait_for_text("NAME AND LOCATION OF STATION")) << fail();
  tmux.send_text("SUBPORT");
  tmux.send_keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for_text("DATA FILE NAME")) << fail();
  type_answers(tmux, {"SUBPORT", "E", "D", "SEAPORT.TID", "+1:00", "+0:30", "N", "+0.5", "-0.3"});
  EXPECT_TRUE(tmux.wait_for_text("DO ANOTHER CASE")) << fail();
  type_answers(tmux, {"N"});
  EXPECT_EQ(tmux.wait_exit(), 0) << fail();
  return {read_file_bytes(scratch.path() / "SEAPORT.TID"),
          read_file_bytes(scratch.path() / "SUBPORT.TID"),
          read_file_bytes(scratch.path() / "STALIST.T&C")};
}

TEST_F(CommaLocale, VelconStoresTheSameFilesAsInTheCLocale) {
  const StoredFiles in_c = velcon_files(c_locale());
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(in_c.seaport, read_file_bytes(fixture_path("velcon/SEAPORT.TID")));
  EXPECT_EQ(in_c.subport, read_file_bytes(fixture_path("velcon/SUBPORT.TID")));
  const StoredFiles with_comma = velcon_files(comma_locale());
  EXPECT_TRUE(with_comma.seaport == in_c.seaport)
      << "SEAPORT.TID: " << first_difference(in_c.seaport, with_comma.seaport);
  EXPECT_TRUE(with_comma.subport == in_c.subport)
      << "SUBPORT.TID: " << first_difference(in_c.subport, with_comma.subport);
  EXPECT_TRUE(with_comma.station_list == in_c.station_list)
      << "STALIST.T&C: " << first_difference(in_c.station_list, with_comma.station_list);
}

}  // namespace
