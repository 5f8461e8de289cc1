// The velmar case loop driven as a whole with scripted keys: date rows below the file-name
// answer, the report offers by station kind, another case, the interval limit and the
// failure report line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "velmar/velmar_driver.h"
#include "velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

const std::string honolulu = record("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");
const std::string heading_row_5 = "STATION" + std::string(56, ' ') + "DATA FILE NAME";

std::vector<std::string> list_rows() {
  return {title_row(),
          "",
          "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:",
          "",
          heading_row_5,
          "",
          shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"),
          ""};
}

// A scratch directory with a station list and a tide station HONOLULU.TID; the start-up
// and notice screens already answered with a key each.
struct ScriptedRun : ScriptedVelmar {
  ScriptedRun() {
    write("STALIST.T&C", station_list({honolulu}));
    write("HONOLULU.TID", station_file());
    type_text(keys, "x");
    keys.keys.push_back(extended_key(scan_code::f1));
  }
  void station_and_dates(std::string_view file, std::string_view start, std::string_view end) {
    type_line(keys, file);
    type_line(keys, start);
    type_line(keys, end);
  }
  // The outcome, or nothing when the input ran out while the program waited for it.
  std::optional<ProgramOutcome> go() {
    try {
      return run_velmar(console, printer, CivilDate{2024, 7, 4});
    } catch (const InputEnded&) {
      return std::nullopt;
    }
  }
  bool printer_used() const { return std::filesystem::exists(printer.path); }
};

TEST(VelmarDriver, DatesAndFactorQuestionStandBelowTheFileNameRow) {
  // The refused name leaves its message on row R+1; the driver blanks it before the dates.
  ScriptedRun run;
  type_line(run.keys, "NOPE.TID");
  run.station_and_dates("HONOLULU.TID", "2024/07/04", "2024/07/05");

  EXPECT_FALSE(run.go().has_value());

  std::vector<std::string> want = list_rows();
  want.insert(
      want.end(),
      {"DATA FILE NAME = HONOLULU.TID", "", "STARTING DATE (YYYY/MM/DD) = 2024/07/04", "",
       "ENDING   DATE (YYYY/MM/DD) = 2024/07/05", "", "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"});
  expect_screen_rows(run.console.screen, want);
  expect_cursor(run.console.screen, {15, 38});
}

// Date answers typed in turn at the starting date, as whole rows: an answer with no digit
// asked again on its row with no message; a refused one with its reason below; the
// reason blanked once a date is taken; then the ending date below as always.
TEST(VelmarDriver, RefusedDateAnswersAreAskedAgainOnTheirRow) {
  const std::string start = "STARTING DATE (YYYY/MM/DD) = ";
  const std::vector<std::vector<std::string>> cases = {
      // The answers typed in turn; the last is taken.
      {"", "  ", "2024/7/4"},
      {"12/26/2024", "2024/7/4"},
      {"12/26/2024", "NEXT WEEK", "2024/7/4"},
      // A year of one or two digits (or five or more) is asked again, never the year 1.
      {"1/5/27", "2024/7/4"},
      {"24/7/4", "20240/7/4", "2024/7/4"},
  };
  for (const std::vector<std::string>& answers : cases) {
    SCOPED_TRACE(answers.front());
    ScriptedRun run;
    type_line(run.keys, "HONOLULU.TID");
    for (const std::string& a : answers) type_line(run.keys, a);
    type_line(run.keys, "2024/7/5");
    EXPECT_FALSE(run.go().has_value());
    std::vector<std::string> want = list_rows();
    want.insert(want.end(), {"DATA FILE NAME = HONOLULU.TID", "", start + "2024/7/4", "",
                             "ENDING   DATE (YYYY/MM/DD) = 2024/7/5", "",
                             "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"});
    expect_screen_rows(run.console.screen, want);
  }
  // Before the last answer: the refusal's reason stands below the emptied prompt.
  ScriptedRun run;
  type_line(run.keys, "HONOLULU.TID");
  type_line(run.keys, "12/26/2024");
  type_text(run.keys, "20");
  EXPECT_FALSE(run.go().has_value());
  std::vector<std::string> want = list_rows();
  want.insert(want.end(),
              {"DATA FILE NAME = HONOLULU.TID", "", start + "20", "USE YYYY/MM/DD - RETYPE"});
  expect_screen_rows(run.console.screen, want);
  expect_cursor(run.console.screen, {11, 32});

  // A two-digit year's refusal stands below the emptied prompt the same way.
  ScriptedRun short_year;
  type_line(short_year.keys, "HONOLULU.TID");
  type_line(short_year.keys, "1/5/27");
  EXPECT_FALSE(short_year.go().has_value());
  want = list_rows();
  want.insert(want.end(), {"DATA FILE NAME = HONOLULU.TID", "",
                           "STARTING DATE (YYYY/MM/DD) =", "USE YYYY/MM/DD - RETYPE"});
  expect_screen_rows(short_year.console.screen, want);
}

// A station of the given kind line, one day, no factors, and `declined_before` offers
// answered no: the next key answers offer declined_before + 1.
void reach_offer(ScriptedRun& run, const std::string& kind, int declined_before) {
  StationFileText text;
  text.z0_kind = kind_line(kind);
  run.write("STATION.CUR", station_file(text));
  run.station_and_dates("STATION.CUR", "2024/07/04", "2024/07/04");
  type_line(run.keys, "N");
  for (int i = 0; i < declined_before; ++i) type_line(run.keys, "N");
}

struct OfferCase {
  std::string kind;
  int declined_before;
  std::string prompt;  // with its two trailing blanks
};

TEST(VelmarDriver, ReportOffersAreWordedByStationKind) {
  const std::vector<OfferCase> cases = {
      {"   0.0", 0, "COMPUTE HIGHS AND LOWS (Y/N) ?  "},
      {"   0.0", 1, "COMPUTE HOURLY HEIGHTS (Y/N) ?  "},
      {"   0.0", 2, "PLOT HEIGHTS (Y/N) ?  "},
      {"   0.0", 3, "COMPUTE HEIGHTS FOR GIVEN DATES AND TIMES (Y/N) ?  "},
      {"   1.0", 0, "COMPUTE FLOODS AND EBBS (Y/N) ?  "},
      {"   1.0", 1, "COMPUTE HOURLY CURRENTS (Y/N) ?  "},
      {"   1.0", 2, "PLOT CURRENTS (Y/N) ?  "},
      {"   1.0", 3, "COMPUTE CURRENTS FOR GIVEN DATES AND TIMES (Y/N) ?  "},
      {"   2.0", 0, "COMPUTE FLOODS AND EBBS (Y/N) ?  "},
      {"   2.0", 3, "COMPUTE CURRENTS FOR GIVEN DATES AND TIMES (Y/N) ?  "},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE("kind" + c.kind + ", offer " + std::to_string(c.declined_before + 1));
    ScriptedRun run;
    reach_offer(run, c.kind, c.declined_before);

    EXPECT_FALSE(run.go().has_value());

    expect_screen_rows(run.console.screen,
                       {title_row(), "", "", c.prompt.substr(0, c.prompt.size() - 2)});
    expect_cursor(run.console.screen, {4, static_cast<int>(c.prompt.size()) + 1});
  }
}

TEST(VelmarDriver, YesToAnOfferRunsThatReport) {
  // Each report begins with its own printer question; the input ends there.
  struct YesCase {
    std::string kind;
    int declined_before;
    std::string report_question;
  };
  const std::vector<YesCase> cases = {
      {"   0.0", 0, "PRINT   HIGHS AND LOWS (Y/N) ?"},
      {"   0.0", 1, "PRINT HOURLY HEIGHTS (Y/N) ?"},
      {"   0.0", 2, "PRINT PLOT OF HEIGHTS (Y/N) ?"},
      {"   0.0", 3, "PRINT HEIGHTS (Y/N) ?"},
      {"   1.0", 0, "PRINT   FLOODS AND EBBS (Y/N) ?"},
      {"   1.0", 3, "PRINT CURRENTS (Y/N) ?"},
  };
  for (const YesCase& c : cases) {
    SCOPED_TRACE("kind" + c.kind + ", offer " + std::to_string(c.declined_before + 1));
    ScriptedRun run;
    reach_offer(run, c.kind, c.declined_before);
    type_line(run.keys, "Y");

    EXPECT_FALSE(run.go().has_value());

    const std::vector<std::string> rows = screen_text_rows(run.console.screen);
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.report_question), rows.end()) << run.dump();
  }
}

TEST(VelmarDriver, DecliningAllOffersAsksForAnotherCaseOverTheLastScreen) {
  ScriptedRun run;
  run.station_and_dates("HONOLULU.TID", "2024/07/04", "2024/07/10");
  for (int i = 0; i < 5; ++i) type_line(run.keys, "n");

  EXPECT_FALSE(run.go().has_value());

  std::vector<std::string> want = {title_row(), "", "",
                                   "COMPUTE HEIGHTS FOR GIVEN DATES AND TIMES (Y/N) ?  n"};
  want.resize(24);
  want.push_back(std::string(24, ' ') + "DO ANOTHER CASE (Y/N) ?");
  expect_screen_rows(run.console.screen, want);
  expect_cursor(run.console.screen, {25, 49});
  EXPECT_FALSE(run.printer_used()) << "no factor display, no form feed";
}

TEST(VelmarDriver, AnswerToAnotherCaseEndsOrStartsAgain) {
  struct AnswerCase {
    std::string answer;
    bool another;
  };
  const std::vector<AnswerCase> cases = {
      {"N", false}, {"n", false}, {"x", false},  {"1", false},  {"", false},
      {"Y", true},  {"y", true},  {"Yes", true}, {"YES", true}, {"  y", true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    ScriptedRun run;
    run.station_and_dates("HONOLULU.TID", "2024/07/04", "2024/07/04");
    for (int i = 0; i < 5; ++i) type_line(run.keys, "N");
    type_line(run.keys, c.answer);

    const std::optional<ProgramOutcome> outcome = run.go();

    if (c.another) {
      EXPECT_FALSE(outcome.has_value()) << "want the station list again, waiting for a name";
      std::vector<std::string> want = list_rows();
      want.push_back("DATA FILE NAME =");
      expect_screen_rows(run.console.screen, want);
    } else {
      ASSERT_TRUE(outcome.has_value());
      EXPECT_EQ(outcome->status, 0);
      expect_screen_rows(run.console.screen, {});
    }
    EXPECT_EQ(run.console.screen.foreground, pc_colour::yellow);
    EXPECT_EQ(run.console.screen.background, pc_colour::blue);
  }
}

TEST(VelmarDriver, SecondCaseTakesItsOwnStation) {
  ScriptedRun run;
  StationFileText current;
  current.z0_kind = kind_line("   1.0");
  current.record_line = record("THE RACE, LONG ISLAND SOUND", "RACE.CUR");
  run.write("RACE.CUR", station_file(current));
  run.station_and_dates("HONOLULU.TID", "2024/07/04", "2024/07/04");
  for (int i = 0; i < 5; ++i) type_line(run.keys, "N");
  type_line(run.keys, "Y");
  run.station_and_dates("RACE.CUR", "2024/08/01", "2024/08/02");
  type_line(run.keys, "N");

  EXPECT_FALSE(run.go().has_value());

  expect_screen_rows(run.console.screen, {title_row(), "", "", "COMPUTE FLOODS AND EBBS (Y/N) ?"});
}

TEST(VelmarDriver, FormFeedOnlyAfterAFactorTablePrintedInTheSameCase) {
  // Case 1 prints the factor table and earns the form feed; case 2 prints nothing, with the
  // factors not shown or shown but not printed, and must send no second form feed.
  struct SecondCase {
    const char* what;
    std::vector<std::string> factor_answers;
    bool key_after_table;
  };
  const std::vector<SecondCase> cases = {
      {"factors not shown", {"N"}, false},
      {"factors shown, nothing printed", {"Y", "N", "N"}, true},
  };
  for (const SecondCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun run;
    run.station_and_dates("HONOLULU.TID", "1990/01/01", "1990/12/31");
    for (const char* answer : {"Y", "N", "Y"}) type_line(run.keys, answer);
    type_text(run.keys, " ");  // after the factor table
    for (int offer = 0; offer < 4; ++offer) type_line(run.keys, "N");
    type_line(run.keys, "Y");
    run.station_and_dates("HONOLULU.TID", "1991/01/01", "1991/01/31");
    for (const std::string& answer : c.factor_answers) type_line(run.keys, answer);
    if (c.key_after_table) type_text(run.keys, " ");
    for (int offer = 0; offer < 5; ++offer) type_line(run.keys, "N");

    const std::optional<ProgramOutcome> outcome = run.go();

    ASSERT_TRUE(outcome.has_value()) << run.dump();
    EXPECT_EQ(outcome->status, 0);
    printer_close(run.printer);
    const std::string bytes = read_file_bytes(run.printer.path);
    const std::size_t form_feed = bytes.find("\f\r\n");
    ASSERT_NE(form_feed, std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(form_feed), "\f\r\n") << "want one form feed, ending the output";
  }
}

TEST(VelmarDriver, IntervalOf1365DaysFitsAnd1366DaysIsAskedAgain) {
  // 2024/01/01 to 2027/09/26 is 1365 days (366 + 365 + 365 + 269), 32760 hours.
  struct IntervalCase {
    std::string end;
    std::string row_14;
    std::optional<int> status;
  };
  // 1366 days do not fit the 16-bit hour count: the ending date is asked again on its row
  // (the "N" typed next stands there), the reason below it.
  const std::string refused_row = "INTERVAL MORE THAN 1365 DAYS - RETYPE";
  const std::vector<IntervalCase> cases = {
      {"2027/09/26", "", std::nullopt},
      {"2027/09/27", refused_row, 0},
      {"2023/12/01", "", std::nullopt},  // before the start: accepted as it is
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE("ending " + c.end);
    ScriptedRun run;
    run.station_and_dates("HONOLULU.TID", "2024/01/01", c.end);
    type_text(run.keys, "N");  // typed but not ended: the factor question stays open

    const std::optional<ProgramOutcome> outcome = run.go();

    std::vector<std::string> want = list_rows();
    want.insert(want.end(),
                {"DATA FILE NAME = HONOLULU.TID", "", "STARTING DATE (YYYY/MM/DD) = 2024/01/01", "",
                 "ENDING   DATE (YYYY/MM/DD) = " + (c.status ? std::string("N") : c.end)});
    if (c.status) {
      want.push_back(c.row_14);
      EXPECT_FALSE(outcome.has_value());
      expect_cursor(run.console.screen, {13, 31});
    } else {
      EXPECT_FALSE(outcome.has_value());
      want.insert(want.end(), {"", "DISPLAY ASTRONOMICAL FACTORS (Y/N) ? N"});
    }
    expect_screen_rows(run.console.screen, want);
  }
}

TEST(VelmarDriver, FileEndingEarlyEndsTheProgramWithTheFailureReport) {
  ScriptedRun run;
  run.write("EARLY.TID", station_file().substr(0, 144));
  type_line(run.keys, "EARLY.TID");
  type_line(run.keys, "2024/07/04");

  const std::optional<ProgramOutcome> outcome = run.go();

  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, 1);
  EXPECT_NE(outcome->diagnostic.find("62"), std::string::npos) << outcome->diagnostic;
  std::vector<std::string> want = list_rows();
  want.insert(want.end(), {"DATA FILE NAME = EARLY.TID", "ERROR #" + std::string(8, ' ') + "62" +
                                                             std::string(12, ' ') + "AT LINE" +
                                                             std::string(7, ' ') + "121"});
  expect_screen_rows(run.console.screen, want);
  expect_cursor(run.console.screen, {11, 1});
  EXPECT_EQ(run.keys.keys.size(), 11u) << "no key may be read after the failure report";
}

}  // namespace
