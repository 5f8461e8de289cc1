// Screen and printer tests of the element display and the constituent factor report of a
// 1990/01/01 to 1990/12/31 case: whole rows and printer bytes.
#include "velmar/case_factors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harmonic/angles.h"
#include "support/test_support.h"
#include "velmar/velmar_driver.h"
#include "velmar_dialogue_fixture.h"

namespace {

// The numbers in these rows were worked out separately from the coefficient table and the
// formulas with 30-digit decimal arithmetic, and formatted by hand to their templates.
const std::vector<std::string> element_rows = {
    // rows 3 to 22
    "ELEMENTS EVALUATED AT START  OF INTERVAL, JD   2447892.50",
    "",
    "MEAN LONGITUDE OF MOON           (s)    331.528074",
    "MEAN LONGITUDE OF SUN            (h)    280.388956",
    "MEAN LONGITUDE OF LUNAR PERIGEE  (p)     36.451814",
    "MEAN LONGITUDE OF SOLAR PERIGEE  (p1)   282.768458",
    "",
    "ELEMENTS EVALUATED AT MIDDLE OF INTERVAL, JD   2448075.00",
    "",
    "LONGITUDE OF NODE OF LUNAR ORBIT (N)    308.793076",
    "OBLIQUITY OF ECLIPTIC            (w)     23.440517",
    "INCLINATION OF LUNAR ORBIT       (i)      5.145396",
    "",
    "OBLIQUITY OF LUNAR ORBIT         (I)     26.947113",
    "RT. ASC. OF INTERSECTION         (NU)    -8.873220",
    "LONG. IN ORBIT OF INTERSECTION   (XI)   351.964207",
    "CONSTITUENT M1 ARGUMENT TERM     (QU)    19.374951",
    "CONSTITUENT L2 ARGUMENT TERM     (R)     12.268462",
    "LUNISOLAR   K1 ARGUMENT TERM     (NU')   -6.277969",
    "CONSTITUENT K2 ARGUMENT TERM     (NU'')  -6.570558",
};

// The 37 table lines of a station with M2 (H 1.25, K' 300), K1 (0.5, 10) and O1 (0.375,
// -20): name at column 6, V0+u at 13, f at 25, speed at 37, f*H at 51, V0+u-K' at 63.
const std::vector<std::string> factor_lines = {
    "     M2     259.3966     0.97695     28.9841042     1.2212     -40.603",
    "     S2       0.0000     1.00000     30.0000000     0.0000       0.000",
    "     N2     324.3204     0.97695     28.4397295     0.0000     324.320",
    "     K1      16.6669     1.07954     15.0410686     0.5398       6.667",
    "     M4     158.7932     0.95443     57.9682085     0.0000     158.793",
    "     O1     240.1344     1.12826     13.9430356     0.4231     260.134",
    "     M6      58.1899     0.93243     86.9523127     0.0000      58.190",
    "     (MK)3  276.0635     1.05465     44.0251729     0.0000     276.064",
    "     S4       0.0000     1.00000     60.0000000     0.0000       0.000",
    "     (MN)4  223.7170     0.95443     57.4238338     0.0000     223.717",
    "     Nu2     92.1946     0.97695     28.5125832     0.0000      92.195",
    "     S6       0.0000     1.00000     90.0000000     0.0000       0.000",
    "     Mu2    157.1184     0.97695     27.9682085     0.0000     157.118",
    "     (2N)2   29.2441     0.97695     27.8953548     0.0000      29.244",
    "     (OO)1  338.3899     1.50482     16.1391017     0.0000     338.390",
    "     Lmbda2 246.5986     0.97695     29.4556253     0.0000     246.599",
    "     S1     180.0000     1.00000     15.0000000     0.0000     180.000",
    "     M1      64.8110     1.30953     14.4966939     0.0000      64.811",
    "     J1     314.3384     1.12037     15.5854433     0.0000     314.338",
    "     Mm     295.0763     0.91840      0.5443747     0.0000     295.076",
    "     Ssa    200.7779     1.00000      0.0821373     0.0000     200.778",
    "     Sa     280.3890     1.00000      0.0410686     0.0000     280.389",
    "     MSf    102.2782     0.91840      1.0158958     0.0000     102.278",
    "     Mf     319.1277     1.30301      1.0980330     0.0000     319.128",
    "     Rho1    72.9325     1.12826     13.4715145     0.0000      72.932",
    "     Q1     305.0582     1.12826     13.3986609     0.0000     305.058",
    "     T2       2.3795     1.00000     29.9589333     0.0000       2.380",
    "     R2     177.6205     1.00000     30.0410667     0.0000     177.620",
    "     (2Q)1    9.9819     1.12826     12.8542862     0.0000       9.982",
    "     P1     349.6110     1.00000     14.9589314     0.0000     349.611",
    "     (2SM)2 100.6034     0.97695     31.0158958     0.0000     100.603",
    "     M3      29.0949     0.96562     43.4761564     0.0000      29.095",
    "     L2       2.2044     1.21945     29.5284789     0.0000       2.204",
    "     (2MK)3 142.1263     1.03034     42.9271398     0.0000     142.126",
    "     K2     213.9190     1.20303     30.0821373     0.0000     213.919",
    "     M8     317.5865     0.91093    115.9364170     0.0000     317.586",
    "     (MS)4  259.3966     0.97695     58.9841042     0.0000     259.397",
};

const std::string title_row = velmar_fixture::title_row();
// Rows 3 to 7 of the report. The title row and an empty row go before them, which makes the 7
// heading rows counted in the tests below. The dates and Z0 are those the fixture's constructor
// sets.
const std::string factor_heading_rows[] = {
    "TEST HARBOR",
    "",
    "     FACTORS FOR 1990/01/01 - 1990/12/31           Z0 =  1.5000",
    "",
    "     CONST. EQULB ARG    NODE FACT  SPEED          NDFCT*AMP   V0+U-K'",
};

// The printed screen copy carries each row at its full 80 columns, while the expected rows here
// are written without trailing spaces. A row longer than 80 would be cut, not rejected.
std::string pad80(std::string row) {
  row.resize(80, ' ');
  return row;
}

// A velmar with the 1990 case and the station above, on scripted keys, its printer a file
// in a scratch directory.
struct CaseFactorsTest : ::testing::Test, velmar_fixture::ScriptedVelmar {
  // Sets the case directly instead of going through the dialogue, so the day numbers must agree
  // with the date texts by hand. The end is 00:00 after the last day: 2447892.5 + 365 = 2448257.5,
  // and the middle is 2447892.5 + 182.5 = 2448075.0, the two dates shown in the element display.
  CaseFactorsTest() {
    CaseSettings& s = velmar.settings;
    s.start_date_text = "1990/01/01";
    s.end_date_text = "1990/12/31";
    s.start_date.parsed_day_number = 2447892.5;
    s.end_day_number = 2448257.5;
    s.middle_day_number = 2448075.0;
    // With this set, compute_case_factors asks its two questions and waits for a key after the
    // table. The test without the display sets it back to 0.
    s.show_factors = 1;
    StationData& st = velmar.station;
    st.station_title = "TEST HARBOR";
    st.z0 = 1.5;
    // These values feed the last two columns of factor_lines. For M2, 1.25 * 0.97695 gives 1.2212
    // and 259.3966 - 300 gives -40.603, so the difference is not brought into 0..360. The negative
    // epoch of O1 adds instead: 240.1344 + 20 = 260.134.
    st.amplitude[constituent::M2] = 1.25, st.epoch[constituent::M2] = 300;
    st.amplitude[constituent::K1] = 0.5, st.epoch[constituent::K1] = 10;
    st.amplitude[constituent::O1] = 0.375, st.epoch[constituent::O1] = -20;
  }

  // Closes the printer before reading, so that the file holds everything printed so far. A file
  // that does not exist counts as nothing printed and gives an empty string, which lets a test
  // compare both outcomes in the same way.
  std::string printed() {
    printer_close(printer);
    return std::filesystem::exists(printer.path) ? read_file_bytes(printer.path) : "";
  }
};

// Builds all 25 rows: the title, an empty row and the 20 element rows fill rows 1 to 22, the
// resize adds empty rows 23 and 24, and row25 goes last. A change in the number of element rows
// must keep the total within 24, or the resize would drop some.
std::vector<std::string> element_screen(const std::string& row25) {
  std::vector<std::string> rows = {title_row, ""};
  rows.insert(rows.end(), element_rows.begin(), element_rows.end());
  rows.resize(24);
  rows.push_back(row25);
  return rows;
}

TEST_F(CaseFactorsTest, ElementDisplayWaitsForItsAnswerOnRow25) {
  type_text(keys, "n");  // input ends before Enter, while the prompt waits
  EXPECT_THROW(compute_case_factors(velmar), InputEnded);
  expect_screen_rows(console.screen,
                     element_screen(std::string(9, ' ') + "PRINT UPDATED ELEMENTS (Y/N) ?  n"));
  // Rows and columns count from 1. The 9 spaces, the 30 characters of the prompt, 2 spaces and the
  // typed "n" fill columns 1 to 42, so the cursor waits in column 43.
  EXPECT_EQ(screen_cursor_row(console.screen), 25);
  EXPECT_EQ(screen_cursor_column(console.screen), 43);
  EXPECT_EQ(printed(), "");
}

TEST_F(CaseFactorsTest, ElementAnswerByItsFirstCharacterPrintsTheScreenCopy) {
  std::string copy;
  const std::vector<std::string> rows = element_screen("");
  // The copy stops at row 24, so the prompt on row 25 is not part of it. An empty line and a line
  // with the form feed follow, giving 24 * 82 + 5 = 1973 bytes.
  for (int row = 0; row < 24; ++row) copy += pad80(rows[row]) + "\r\n";
  copy += "\r\n\f\r\n";
  const struct {
    const char* answer;
    bool prints;
  } cases[] = {{"Y", true}, {"y", true}, {"yes", true}, {"N", false}, {"", false}, {"x", false}};
  // One velmar serves all the cases, so the printer file and any unread keys are cleared first.
  // Otherwise output or keys left by one answer would be taken for the next one's.
  for (const auto& c : cases) {
    std::filesystem::remove(printer.path);
    keys.keys.clear();
    type_line(keys, c.answer);
    type_line(keys, "N");  // the factor question
    type_text(keys, " ");  // any key after the table
    compute_case_factors(velmar);
    EXPECT_EQ(printed(), c.prints ? copy : "") << "answer \"" << c.answer << "\"";
    // Checks the number of keys read from one side: a key too few leaves the queue filled. A key
    // too many runs out of input, which ends the call with InputEnded.
    EXPECT_TRUE(keys.keys.empty()) << "answer \"" << c.answer << "\"";
  }
}

TEST_F(CaseFactorsTest, FactorReportScrollsToItsLastLinesAndWaitsForAKey) {
  type_line(keys, "N");
  type_line(keys, "N");
  // Two answers are scripted but no key for the wait after the table, so the call ends there by
  // InputEnded and the screen stays as it was during the wait.
  EXPECT_THROW(compute_case_factors(velmar), InputEnded);
  // 7 heading rows and 37 lines, each ending in a line end: rows 1 to 23 hold lines 22 to 44.
  std::vector<std::string> want(factor_lines.begin() + 14, factor_lines.end());
  want.push_back("");
  want.push_back(std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.");
  expect_screen_rows(console.screen, want);
  EXPECT_EQ(velmar.settings.print_factors, 0);
}

TEST_F(CaseFactorsTest, AtTheEndOfTheFactorTableHomeShowsItsHeadingAndAnyOtherKeyLeaves) {
  // The 45 rows of the table (7 heading rows, 37 lines, the empty row under them): 21
  // scrolled off, and Home shows the first 24 with the hint below.
  std::vector<std::string> first_rows = {title_row, ""};
  first_rows.insert(first_rows.end(), std::begin(factor_heading_rows),
                    std::end(factor_heading_rows));
  // The title, the empty row and the 5 heading rows leave 24 - 7 = 17 rows for constituents, so
  // the view ends with S1.
  first_rows.insert(first_rows.end(), factor_lines.begin(), factor_lines.begin() + 17);
  first_rows.push_back(std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.");
  type_line(keys, "N");
  type_line(keys, "N");
  // None of these three keys may end the wait. If one did, the call would return normally and the
  // expected InputEnded would not come.
  keys.keys.push_back(extended_key(scan_code::page_up));
  keys.keys.push_back(extended_key(scan_code::page_down));
  keys.keys.push_back(extended_key(scan_code::home));
  EXPECT_THROW(compute_case_factors(velmar), InputEnded);
  expect_screen_rows(shown_text_rows(console.screen), first_rows);

  // The view expected after leaving is the end of the table, though Home had just moved it to the
  // start: 23 constituent lines, the empty row and the hint.
  std::vector<std::string> last_rows(factor_lines.begin() + 14, factor_lines.end());
  last_rows.push_back("");
  last_rows.push_back(first_rows.back());
  keys.keys.clear();
  type_line(keys, "N");
  type_line(keys, "N");
  keys.keys.push_back(extended_key(scan_code::home));
  type_text(keys, "\r");  // Enter leaves, as any key
  compute_case_factors(velmar);
  EXPECT_TRUE(keys.keys.empty());
  expect_screen_rows(shown_text_rows(console.screen), last_rows);
}

TEST_F(CaseFactorsTest, FactorTableGoesToThePrinterOnlyForTheWholeAnswerY) {
  // Unlike the screen copy, the table is printed with its rows unpadded, and neither the empty row
  // under the table nor the key hint goes to the printer.
  std::string table = title_row + "\r\n\r\n";
  for (const std::string& row : factor_heading_rows) table += row + "\r\n";
  for (const std::string& line : factor_lines) table += line + "\r\n";
  // Leading spaces are passed over, but "YES" and "Yy" do not count as yes here, although the
  // element question accepts "yes". The refusals come after the accepted answers, so a
  // print_factors of 1 left from the case before would be noticed.
  const struct {
    const char* answer;
    int print_factors;
  } cases[] = {{"Y", 1}, {"y", 1}, {"  y", 1}, {"YES", 0}, {"Yy", 0}, {"N", 0}, {"", 0}};
  for (const auto& c : cases) {
    std::filesystem::remove(printer.path);
    keys.keys.clear();
    type_line(keys, "N");
    type_line(keys, c.answer);
    keys.keys.push_back(extended_key(scan_code::f1));  // every key counts
    compute_case_factors(velmar);
    EXPECT_EQ(velmar.settings.print_factors, c.print_factors) << "answer \"" << c.answer << "\"";
    // No form feed here: the driver ends the page.
    EXPECT_EQ(printed(), c.print_factors ? table : "") << "answer \"" << c.answer << "\"";
    EXPECT_TRUE(keys.keys.empty()) << "answer \"" << c.answer << "\"";
  }
}

TEST_F(CaseFactorsTest, WithoutShowFactorsNothingIsAskedButTheTermsAreReady) {
  // No keys are scripted in this test, so any question or wait would throw InputEnded and fail it.
  velmar.settings.show_factors = 0;
  velmar.settings.print_factors = 1;  // left as it was
  compute_case_factors(velmar);
  std::vector<std::string> want(25);
  want[9] = std::string(19, ' ') + "COMPUTING CONSTITUENT FACTORS";
  expect_screen_rows(console.screen, want);
  EXPECT_EQ(velmar.settings.print_factors, 1);
  EXPECT_EQ(printed(), "");
  EXPECT_NEAR(velmar.terms.amplitude_factor[0], 1.25 * 0.976947918014, 1e-11);
  // The phase is held in radians, hence the division. The expected value is V0+u - K' in degrees,
  // about -40.603, as in the M2 line of the table.
  EXPECT_NEAR(velmar.terms.phase[0] / deg_to_rad, 259.396616882 - 300, 1e-8);
  EXPECT_EQ(velmar.terms.z0, 1.5);
}

// The whole program: the driver ends the printed factor table's page with a form feed.
TEST(CaseFactorsInTheProgram, PrintedFactorTableEndsWithTheDriversFormFeed) {
  velmar_fixture::ScriptedVelmar run;
  run.write("STALIST.T&C",
            velmar_fixture::station_list({velmar_fixture::record("HONOLULU", "HONOLULU.TID")}));
  // M2 H 1.234 with minus-epoch -123.4 (K' 123.4), S2 H 0.5 with K' -123.4.
  run.write("HONOLULU.TID", velmar_fixture::station_file());
  type_text(run.keys, "xx");  // start-up and notice screens
  // After the station file and the two dates, "Y" asks for the factor display, "N" declines the
  // element copy and "Y" prints the factor table.
  for (const char* answer : {"HONOLULU.TID", "1990/01/01", "1990/12/31", "Y", "N", "Y"}) {
    type_line(run.keys, answer);
  }
  type_text(run.keys, " ");                                          // after the table
  for (int offer = 0; offer < 5; ++offer) type_line(run.keys, "N");  // reports, another case
  const ProgramOutcome outcome = run_velmar(run.console, run.printer, CivilDate{2024, 7, 4});
  (void)outcome;
  EXPECT_TRUE(run.keys.keys.empty());
  printer_close(run.printer);
  const std::string bytes = read_file_bytes(run.printer.path);

  std::vector<std::string> lines;
  // Cuts the output at each line end. Bytes after the last line end would not reach lines, which
  // is why the final check compares the total size as well.
  for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(bytes.substr(at, end - at));
  }
  // An ASSERT, because the checks below index up to lines[44] and must not run on a shorter list.
  ASSERT_EQ(lines.size(), 45u) << bytes;  // 7 heading lines, 37 constituents, the form feed
  EXPECT_EQ(lines[0], title_row);
  EXPECT_EQ(lines[4], "     FACTORS FOR 1990/01/01 - 1990/12/31           Z0 =  2.3450");
  // f*H = 1.234 * 0.976947918 and V0+u - K' = 259.396616882 - 123.4 degrees.
  EXPECT_EQ(lines[7], "     M2     259.3966     0.97695     28.9841042     1.2056     135.997");
  EXPECT_EQ(lines[8], "     S2       0.0000     1.00000     30.0000000     0.5000     123.400");
  // The last constituent has no amplitude or epoch in either station and the dates are the same,
  // so its line matches the one from the fixture's station.
  EXPECT_EQ(lines[43], factor_lines[36]);
  EXPECT_EQ(lines[44], "\f");
  // The 3 is the length of the form feed and its line end. Should the sequence be absent, npos + 3
  // wraps round to 2, which cannot equal the size of 45 lines.
  EXPECT_EQ(bytes.size(), bytes.rfind("\f\r\n") + 3) << "the form feed ends the output";
}

}  // namespace
