// velimport as a new user runs it, and a station it imported predicted by velmar, both run
// headless as built.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "extra/velimport/direct_harmonic_sum.h"
#include "extra/velimport/velimport_run.h"
#include "support/test_support.h"

namespace {

// The match is typed in lower case and the database name has a capital, so the one station line
// shows that case is ignored. The count line is checked by its start only, which leaves the rest
// of its wording free.
TEST(VelimportProgram, ListsStationsMatchingATextIgnoringCase) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"--list", "seattle"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = output_lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0],
            "   #787  tide               feet     Seattle, Puget Sound, Washington  [datum: Mean "
            "Lower Low Water]");
  EXPECT_TRUE(lines[1].starts_with("1 reference station matching \"seattle\".")) << lines[1];
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "listing writes no file";
}

// The first run names the station by part of its name, the second by record number; both must lead
// to the same data file and the same list record.
TEST(VelimportProgram, ImportsIntoTheCurrentDirectoryAndAgainWithoutASecondRecord) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun first = velimport({"seattle"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(contains(first.out, "Seattle, Puget Sound, Washington (#787)\n")) << first.out;
  EXPECT_TRUE(contains(first.out, "times in local standard time of America/Los_Angeles, UTC-8.00"))
      << first.out;
  EXPECT_TRUE(contains(first.out, "stored in SEATTLE.TID; added to STALIST.T&C")) << first.out;
  const ProgramRun again = velimport({"#787"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(contains(again.out, "stored in SEATTLE.TID; already listed in STALIST.T&C"))
      << again.out;
  const std::string list = read_file_bytes(scratch.path() / "STALIST.T&C");
  // Each list record ends in one line feed and the closing 0x1A marker adds none, so one line feed
  // means one record.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << list;
}

// Status 1 stands for a request that cannot be met, status 2 for a wrong command line. Arguments
// that appear twice check two parts of the same message. In the seattle and atlantis rows the good
// name comes first, so an import that stored stations before looking up all the names would leave
// a file behind and fail.
TEST(VelimportProgram, RefusesUnclearNamesAndBadUseWithoutChangingAFile) {
  SKIP_WITHOUT_DATABASE();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message_part;
  };
  for (const Case& c : std::vector<Case>{
           {{"hell"}, 1, "5 reference stations match \"hell\""},
           {{"hell"}, 1, "\n  #3  Hell Gate (off Mill Rock), New York Current\n"},
           {{"seattle", "atlantis"}, 1, "no station's name contains \"atlantis\""},
           {{"seattle", "atlantis"}, 1, "no file changed"},
           {{"hell", "gate"}, 1, "put the name in quotes: velimport \"hell gate\""},
           {{"#99999"}, 1, "no station has record number #99999"},
           {{"--db", "/nonexistent.tcd", "seattle"}, 1, "cannot read /nonexistent.tcd"},
           {{}, 2, "usage: velimport"},
           {{"--frobnicate"}, 2, "unknown option --frobnicate"},
           {{"--as", "X", "seattle", "boston"}, 2, "--as names the file of one station"},
           {{"--as", "TOOLONGNAME", "seattle"}, 1, "a data file name is 1 to 8"},
       }) {
    // A new directory for each case lets the emptiness check below judge this run alone.
    ScratchDirectory scratch;
    const ProgramRun run = velimport(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.message_part;
    EXPECT_TRUE(contains(run.err, c.message_part)) << "want \"" << c.message_part << "\" in:\n"
                                                   << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << c.message_part;
  }
}

// velmar's screen row of a day's highs and lows: "2021/07/01     07:04  -0.4     14:31   9.2".
struct ShownExtreme {
  // Counted from midnight on the station's clock: 07:04 is 7 x 60 + 4 = 424.
  int minutes;
  double value;
};
// Skips the 10 characters of the date, then reads pairs of time and height until a pair is
// incomplete. The row must hold at least those 10 characters, or substr throws; the caller passes
// only rows that start with the date.
std::vector<ShownExtreme> shown_extremes(const std::string& row) {
  std::vector<ShownExtreme> found;
  std::istringstream items(row.substr(10));
  std::string time;
  double value;
  while (items >> time >> value)
    found.push_back({std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2)), value});
  return found;
}

// Compares two separate computations of the same day: velmar's, read back from its screen through
// the imported file, and a direct sum over the database's own constants.
TEST(VelmarWithAnImportedStation, PredictsItsHighsAndLows) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  ASSERT_EQ(velimport({"Seattle, Puget Sound, Washington"}).status, 0);
  // Two keys for the start and notice screens, the data file, one day, no factors, then the
  // highs and lows not printed; the input ends at the report's key wait.
  const ProgramRun run =
      run_program_headless({VELMAR_BINARY}, "  SEATTLE.TID\r2021/07/01\r2021/07/01\rN\rY\rN\r");
  EXPECT_EQ(run.status, 3) << run.err;
  const auto rows = output_lines(run.out);
  ASSERT_GE(rows.size(), 12u) << run.out;
  EXPECT_EQ(rows[2],
            "Seattle, Puget Sound, Washington         47°36.2'N 122°20.4'W--(SEATTLE.TID )");
  EXPECT_EQ(rows[4], "HIGHS AND LOWS IN FEET.");
  // Points into rows, which must stay unchanged while day is in use; null means that no row starts
  // with the date.
  const std::string* day = nullptr;
  for (const auto& row : rows)
    if (row.starts_with("2021/07/01")) day = &row;
  ASSERT_TRUE(day) << run.out;

  // The day's extremes by the direct sum of the database's constants, Seattle keeping UTC-8.
  const auto station = database_station_named("Seattle, Puget Sound, Washington");
  ASSERT_TRUE(station);
  // Midnight at UTC-8 is 08:00 UTC, hence the third of a day added. Standard time holds in July
  // too, as the imported epochs are for it.
  const double midnight_utc = julian_day_number(2021, 7, 1) + 8.0 / 24;
  const auto reference =
      direct_extremes(direct_sum_for(*station, 2021, false), midnight_utc, midnight_utc + 1);
  const auto shown = shown_extremes(*day);
  // The loop indexes reference by the positions in shown, so unequal counts have to stop the test
  // here.
  ASSERT_EQ(shown.size(), reference.size()) << *day;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Days become minutes after local midnight, the scale of the shown times. The screen gives
    // whole minutes and tenths of a foot, so the limits of 1.5 minutes and 0.1 foot leave room for
    // rounding.
    const double want_minutes = (reference[i].jd_utc - midnight_utc) * 1440;
    EXPECT_LE(std::fabs(shown[i].minutes - want_minutes), 1.5)
        << "extreme " << i << ": want " << want_minutes << " min, got " << shown[i].minutes;
    EXPECT_LE(std::fabs(shown[i].value - reference[i].value), 0.1)
        << "extreme " << i << ": want " << reference[i].value << ", got " << shown[i].value;
  }
}

}  // namespace
