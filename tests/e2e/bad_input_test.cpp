// Bad input at the prompts of both programs, run headless as a user's script would: numbers
// beyond any range, text where a number is asked, very long lines, commas, quotation marks,
// control and NUL bytes, and input that ends in the middle of a dialogue. Every case ends in
// the programs' own message or failure report, or at the next prompt; none crashes or hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "e2e/headless_case.h"

using namespace headless_case;

namespace {

const std::string title = velmar_fixture::title_row();
const std::string listed =
    velmar_fixture::shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");  // row 7 of the list

struct DialogueCase {
  const char* what;
  std::string input;  // after the two keys of the start-up and notice screens
  int status;
  std::map<int, std::string> rows;
};

void run_velmar_cases(const std::vector<DialogueCase>& cases) {
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    const Screen25 screen = run(scratch.path(), "velmar", "xx" + c.input);
    EXPECT_EQ(screen.status, c.status) << screen.err;
    if (c.status == 3) {
      EXPECT_EQ(screen.err, "input ended\n");
    }
    expect_rows_at(screen.rows, c.rows);
  }
}

std::string nul_key(char scan) { return std::string(1, '\0') + scan; }

// CR LF line ends as LF, for splitting a stored file into its lines.
std::string replaced_crlf(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

TEST(BadInputVelmar, DataFileNamePrompt) {
  const std::string long_name(10000, 'A');
  run_velmar_cases({
      {"a comma is refused",
       "A,B\nHONOLULU.TID\n",
       3,
       {{7, listed},
        {9, "DATA FILE NAME = A,B"},
        {10, "?Redo from start"},
        {11, "DATA FILE NAME = HONOLULU.TID"},
        {12, ""},
        {13, "STARTING DATE (YYYY/MM/DD) ="}}},
      {"10,000 characters name no file; the answer is wiped from its rows",
       long_name + "\n",
       3,
       {{9, "DATA FILE NAME ="}, {10, "FILE NOT FOUND - RETYPE"}, {11, ""}, {12, ""}}},
      {"a quoted name is the text between the quotes",
       "\"HONOLULU.TID\"\n",
       3,
       {{9, "DATA FILE NAME = \"HONOLULU.TID\""}, {11, "STARTING DATE (YYYY/MM/DD) ="}}},
      {"control bytes and a NUL-led extended key are no typed characters",
       "HONO\x01\x07\x1bLU" + nul_key('K') + "LU.TID\n",
       3,
       {{9, "DATA FILE NAME = HONOLULU.TID"}, {11, "STARTING DATE (YYYY/MM/DD) ="}}},
      {"a name with a slash names no file of the directory",
       "../HONOLULU.TID\n",
       3,
       {{9, "DATA FILE NAME ="}, {10, "FILE NOT FOUND - RETYPE"}}},
      {"input that ends inside the answer", "HONOLU", 3, {{9, "DATA FILE NAME = HONOLU"}}},
      {"input that ends after a NUL byte",
       "HONO" + std::string(1, '\0'),
       3,
       {{9, "DATA FILE NAME = HONO"}}},
  });
}

TEST(BadInputVelmar, DatePrompts) {
  const std::string start = "STARTING DATE (YYYY/MM/DD) = ";
  const std::string end = "ENDING   DATE (YYYY/MM/DD) = ";
  const std::string station = "HONOLULU.TID\n";
  const std::string twos(10000, '2');
  run_velmar_cases({
      // A last run of three or more digits is refused, asked again on its row.
      {"1E999 ends in a run of three digits: refused",
       station + "1E999\n",
       3,
       {{11, "STARTING DATE (YYYY/MM/DD) ="}, {12, "USE YYYY/MM/DD - RETYPE"}}},
      {"an ending date of 1E999 is refused, the starting date kept",
       station + "2024/07/04\n1E999\n",
       3,
       {{11, start + "2024/07/04"},
        {13, "ENDING   DATE (YYYY/MM/DD) ="},
        {14, "USE YYYY/MM/DD - RETYPE"}}},
      {"a year field beyond 16 bits is refused",
       station + "1E9/01/01\n",
       3,
       {{11, "STARTING DATE (YYYY/MM/DD) ="},
        {12, "DATE FIELD NOT WITHIN -32768 TO 32767 - RETYPE"}}},
      // 99999999 reads as 10007/03/00 (one run of digits, read by its columns).
      {"99999999 is read by its columns, 1E+300 refused",
       station + "99999999\n1E+300\n",
       3,
       {{11, start + "99999999"},
        {13, "ENDING   DATE (YYYY/MM/DD) ="},
        {14, "USE YYYY/MM/DD - RETYPE"}}},
      {"four years is an interval beyond 32767 hours: the ending date asked again",
       station + "2024/01/01\n2027/12/31\n2024/01/31\n",
       3,
       {{13, end + "2024/01/31"}, {14, ""}, {15, "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"}}},
      {"four years refused with its message",
       station + "2024/01/01\n2027/12/31\n",
       3,
       {{13, "ENDING   DATE (YYYY/MM/DD) ="}, {14, "INTERVAL MORE THAN 1365 DAYS - RETYPE"}}},
      {"-1E+3 reads its year field -1E+ as -1 and goes on",
       station + "-1E+3\n-1E+3\n",
       3,
       {{13, end + "-1E+3"}, {15, "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"}}},
      {"a comma refused, a quoted date and a NUL-led key taken",
       station + "2024" + nul_key('M') + "/07/04\n2024/07/05,x\n\"2024/07/05\"\n",
       3,
       {{11, start + "2024/07/04"},
        {13, end + "2024/07/05,x"},
        {14, "?Redo from start"},
        {15, end + "\"2024/07/05\""},
        {17, "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"}}},
      // 255 characters are kept: the prompt and the echo take four rows each.
      {"10,000 characters read their fields from the first ten",
       station + twos + "\n" + twos + "\n",
       3,
       {{11, start + std::string(51, '2')},
        {14, std::string(284 - 240, '2')},
        {16, end + std::string(51, '2')},
        {21, "DISPLAY ASTRONOMICAL FACTORS (Y/N) ?"}}},
      {"text with no digit is asked for again on its row, with no message",
       station + "TOMORROW\n\n2024/07/04\nTOMORROW\n",
       3,
       {{11, start + "2024/07/04"}, {12, ""}, {13, "ENDING   DATE (YYYY/MM/DD) ="}, {14, ""}}},
  });
}

// The answers of one case up to its report offers on 2024/07/04 (a one-day interval).
const std::string to_offers = "HONOLULU.TID\n2024/07/04\n2024/07/04\nN\n";

TEST(BadInputVelmar, PlotStepPrompt) {
  const std::string step = "TIME INTERVAL IN HOURS (HH.HH) = ";
  run_velmar_cases({
      {"text, 1E999, a comma: each refused with ?Redo from start; 0 and 1E-300 asked again",
       to_offers + "N\nN\nY\nN\nABC\n1E999\n,\n1E-300\n0\n",
       3,
       {{4, "PLOT HEIGHTS (Y/N) ?  Y"},
        {6, "PRINT PLOT OF HEIGHTS (Y/N) ?  N"},
        {8, step + "ABC"},
        {9, "?Redo from start"},
        {10, step + "1E999"},
        {11, "?Redo from start"},
        {12, step + ","},
        {13, "?Redo from start"},
        {14, step + "1E-300"},
        {15, step + "0"},
        {16, step.substr(0, step.size() - 1)}}},
      // A step too small to advance the plot's time would never end the plot.
      {"1E-300, too small to advance the time, is asked again; 6 then plots the day",
       to_offers + "N\nN\nY\nN\n1E-300\n6\n",
       3,
       {{25, std::string(26, ' ') + "HIT ANY KEY TO CONTINUE."}}},
  });
}

TEST(BadInputVelmar, GivenTimePrompt) {
  const std::string offers = to_offers + "N\nN\nN\nY\nN\n";
  const std::string prompt = "DATE/TIME = ";
  // The report's heading takes rows 1 to 11; the first answer stands on row 12. The answer
  // keeps the cursor on its row, so a failure report follows it there.
  run_velmar_cases({
      {"1E999 as a date is refused, the report goes on",
       offers + "1E999\n",
       3,
       {{12, prompt + "1E999"}, {13, "USE YYYY/MM/DD/HH:MM - RETYPE"}, {14, "DATE/TIME ="}}},
      {"minutes of 1E999 are refused, the report goes on",
       offers + "2024/07/04/12:1E999\n",
       3,
       {{12, prompt + "2024/07/04/12:1E999"}, {13, "USE YYYY/MM/DD/HH:MM - RETYPE"}}},
      {"minutes beyond a double are refused, the report goes on",
       offers + "2024/07/04/12:1E999x5\n",
       3,
       {{12, prompt + "2024/07/04/12:1E999x5"},
        {13, "DATE FIELD NOT WITHIN -32768 TO 32767 - RETYPE"}}},
      {"a date far from the interval, a comma, then a quoted Q ends the report",
       offers + "2099/01/01/00:00\n1,2\n\"Q\"\n",
       3,
       {{12, prompt + "2099/01/01/00:00"},
        {13, "DATE NOT WITHIN 200 DAYS OF MID-INTERVAL"},
        {14, prompt + "1,2?Redo from start"},
        {15, prompt + "\"Q\""},
        {25, std::string(24, ' ') + "DO ANOTHER CASE (Y/N) ?"}}},
  });
}

TEST(BadInputVelmar, AnotherCasePrompt) {
  run_velmar_cases({
      {"10,000 Ys are yes: the list again",
       to_offers + "N\nN\nN\nN\n" + std::string(10000, 'Y') + "\n",
       3,
       {{1, title}, {7, listed}, {9, "DATA FILE NAME ="}}},
      {"control bytes before N leave N: the program ends",
       to_offers + "N\nN\nN\nN\n\x01\x02N\n",
       0,
       {{1, ""}, {25, ""}}},
  });
}

}  // namespace

namespace {

const std::string file_name_prompt = "DATA FILE NAME (EXTENSION WILL BE APPENDED) = ";
const std::string position_template = " __\u00B0__._'N ___\u00B0__._'W";

struct VelconCase {
  const char* what;
  std::string input;
  int status;
  std::map<int, std::string> rows;
  std::vector<std::string> names_after;  // the directory after the run (SEAPORT.TID is given)
};

void run_velcon_cases(const std::vector<VelconCase>& cases) {
  for (const VelconCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    std::filesystem::copy_file(fixture_path("velcon/SEAPORT.TID"), scratch.path() / "SEAPORT.TID");
    const Screen25 screen = run(scratch.path(), "velcon", c.input);
    EXPECT_EQ(screen.status, c.status) << screen.err;
    expect_rows_at(screen.rows, c.rows);
    EXPECT_EQ(directory_names(scratch.path()), c.names_after);
  }
}

// The first page of a tide station HARBOR typed from harmonic constants, up to Z0.
const std::string to_z0 = "HARBOR\rHARBOR\nE\nH\nT\n";

TEST(BadInputVelcon, EditorAndDataFileName) {
  const std::string long_line(10000, 'Z');
  run_velcon_cases({
      {"a quote, control bytes and a NUL-led key are not stored; long and comma names refused",
       std::string("A\"B\x01\x1b") + "C" + std::string(1, '\0') + ";D\r" + long_line +
           "\nX,Y\nHARBOR\n",
       3,
       {{7, "\"ABCD" + std::string(36, '-') + position_template},
        {9, file_name_prompt + std::string(34, 'Z')},
        {12, std::string(301 - 240, 'Z')},
        {13, "MAXIMUM OF 8 LETTERS IN DATA FILE NAME"},
        {14, file_name_prompt + "X,Y"},
        {15, "?Redo from start"},
        {16, file_name_prompt + "HARBOR"},
        {18, "IS DATA IN ENGLISH OR METRIC UNITS (E/M)?"}},
       {"SEAPORT.TID"}},
      {"a line of 10,000 keys fills the name field; the rest is the file name answer",
       long_line + "\n",
       3,
       {{7, "\"" + std::string(61, 'Z')},
        {9, file_name_prompt + std::string(34, 'Z')},
        {13, "MAXIMUM OF 8 LETTERS IN DATA FILE NAME"},
        {14, file_name_prompt.substr(0, file_name_prompt.size() - 1)}},
       {"SEAPORT.TID"}},
  });
}

TEST(BadInputVelcon, NumberAnswersOfTheConstantTable) {
  // Z0 stands on row 14; each refused answer is followed on its row by "?Redo from start".
  run_velcon_cases({
      {"1E999, text and a comma refused; an empty answer is 0; 99999999 taken",
       to_z0 + "1E999\nTEXT\n1,5\n\n99999999\n",
       3,
       {{14, "Z0            ? 1E999?Redo from start"},
        {15, "? TEXT?Redo from start"},
        {16, "? 1,5?Redo from start"},
        {17, "?"},
        {18, "M2            ? 99999999     ?"}},
       // Neither the data file nor its record is stored until the table is complete, and
       // no temporary file is left behind.
       {"SEAPORT.TID"}},
  });
}

TEST(BadInputVelcon, DifferencesDialogue) {
  const std::string to_reference = "SUB\rSUB\nE\nD\n";
  run_velcon_cases({
      {"a 10,000-character reference name, odd time differences, refused heights",
       to_reference + std::string(10000, 'R') + "\nSEAPORT.TID\nABCDE\n1E999\nN\n1E999\nX\n",
       3,
       // The screen has scrolled by two rows. The retyped name stands on the last row of
       // the long answer, the message below it.
       {{4, "STALIST.T&C FILE MISSING"},
        {7, "REFERENCE STATION DATA FILE NAME = " + std::string(45, 'R')},
        {10, "REFERENCE STATION DATA FILE NAME = SEAPORT.TID"},
        {11, "FILE NOT FOUND - RETYPE (STATIONS ARE STORED BY velcon OR velimport)"},
        {14, "TIME DIFFERENCE FOR HIGH/FLOOD (\u00B1H:MM) = ? ABCDE"},
        {16, "TIME DIFFERENCE FOR LOW/EBB    (\u00B1H:MM) = ? 1E999"},
        {20, "HEIGHT DIFFERENCE FOR HIGH = ? 1E999"},
        {21, "?Redo from start"},
        {22, "HEIGHT DIFFERENCE FOR HIGH = ? X"},
        {23, "?Redo from start"},
        {24, "HEIGHT DIFFERENCE FOR HIGH = ?"}},
       {"SEAPORT.TID"}},
  });
}

// Numbers that pass every field are stored in the "%" form and read back by velmar, whose
// prediction then overflows: the failure report, not a report full of infinities.
TEST(BadInputVelcon, HugeNumbersAreStoredAndEndVelmarInTheOverflowReport) {
  ScratchDirectory scratch;
  std::string input = to_z0 + "99999999\n1E+308\n-1E+300\n1E+308\n0\n";
  for (int k = 3; k <= 37; ++k) input += "0\n";
  input += "N\nN\n";
  const Screen25 velcon = run(scratch.path(), "velcon", input);
  ASSERT_EQ(velcon.status, 0) << velcon.err;
  const std::string stored = read_file_bytes(scratch.path() / "HARBOR.TID");
  const std::vector<std::string> lines = output_lines(replaced_crlf(stored));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "%99999999.000       0.0");
  EXPECT_EQ(lines[2], "%1" + std::string(308, '0') + ".000    %-1" + std::string(300, '0') + ".0");
  EXPECT_EQ(lines[3], "%1" + std::string(308, '0') + ".000       0.0");

  const Screen25 velmar =
      run(scratch.path(), "velmar", "xxHARBOR.TID\n2024/07/04\n2024/07/04\nN\n");
  EXPECT_EQ(velmar.status, 1) << velmar.err;
  expect_rows_at(velmar.rows, {{11, " 220"}});
}

}  // namespace

namespace {

// The words on standard error give a value in its short form (1e+99), not in all its digits.
// (A typed date no longer overflows: the words are those of the failure a 16-bit field
// beyond range gives wherever it arises.)
TEST(BadInputVelmar, OverflowIsNamedInShortWordsOnStandardError) {
  try {
    (void)checked_int16(1e99, 130);
    ADD_FAILURE() << "want an overflow";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure_diagnostic("velmar", failure),
              "velmar: error 6 (overflow) at line 130: value 1e+99 beyond a 16-bit integer");
  }
}

}  // namespace
