// Whole velcon dialogues on a scripted console: stations typed in and derived, stored as
// data files compared byte for byte with the expected files, and the screens of the
// recoveries and failures asserted as whole rows.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/file_system.h"
#include "common/station_store.h"
#include "support/test_support.h"
#include "velcon/velcon_driver.h"

namespace {

namespace fs = std::filesystem;

// Every run gets this date, and title_row spells the same one out as "2024-07-04", so the two must
// change together.
const CivilDate today{2024, 7, 4};

// Row 1 of every velcon page: the title at column 20, the date at column 43.
const std::string title_row =
    std::string(19, ' ') + "TIDAL CONSTANT PROGRAM" + std::string(1, ' ') + "2024-07-04";

// A row built from texts placed at their columns (ASCII only).
std::string row_of(std::initializer_list<std::pair<int, std::string>> parts) {
  // Parts must come in ascending columns without overlap, because resize also shortens: a column
  // at or inside the text already placed would cut it off. For {1, "Z0"}, {15, "? .3"} the row
  // grows from 2 to 14 blanks-filled characters and the second text starts at column 15. Columns
  // are counted in bytes, which is why a degree sign in UTF-8 would shift what follows it.
  std::string row;
  for (const auto& [column, text] : parts) {
    row.resize(column - 1, ' ');
    row += text;
  }
  return row;
}

// One dialogue with its own directory. The member order matters: `scratch` comes first, so the
// current directory is already the scratch one when the rest is built and stays so until the rest
// is destroyed, and `keys` precedes `console`, which reads from it and must not outlive it.
struct Velcon {
  ScratchDirectory scratch;
  ScriptedKeys keys;
  Console console = scripted_console(keys);
  Printer printer;

  // Queues the answers, each ended by Enter. All input is queued before run(), so an answer too
  // many or too few shifts every later one to the wrong question.
  void lines(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) type_line(keys, a);
  }
  // Running out of keys normally leaves here as InputEnded, which many tests use to stop the
  // dialogue at a chosen question and look at the screen. Once a failure has been reported, the
  // run returns status 1 instead of throwing.
  ProgramOutcome run() { return run_velcon(console, printer, today); }
  std::string row(int r) const { return screen_row_text(console.screen, r); }
  // Rows from..to as text, for one comparison that shows the whole block on failure.
  std::vector<std::string> rows(int from, int to) const {
    // Both ends are included and count from 1; rows(1, 25) is the whole screen.
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(row(r));
    return out;
  }
  // The copy throws when the name already exists in the scratch directory, so a test that wants
  // its own contents under a fixture's name writes the file instead.
  void copy_fixture(const std::string& name) {
    fs::copy_file(fixture_path("velcon/" + name), scratch.path() / name);
  }
  // The leading :: is needed because this member hides the helper of the same name.
  std::vector<std::string> directory_names() const { return ::directory_names(scratch.path()); }
};

// The station record as stored: the typed name over the dashes, the template position
// (unless typed), the file name.
std::string stored_record(std::string_view name, std::string_view file_name,
                          std::string_view position = " __\xF8__._'N ___\xF8__._'W") {
  std::string r = "\"" + std::string(name);
  // The opening quote and the name fill 41 bytes, so the name field is 40 wide. "INFER" is
  // followed by 35 dashes, while a name already padded to 40 with blanks gets none. A longer name
  // would be cut here.
  r.resize(41, '-');
  r += position;
  r += "--(";
  std::string file(file_name);
  // Eight letters, the dot and a three-letter extension make 12, so the closing parenthesis stands
  // at the same place in every record. With 40 for the name, 21 for the position and 3 for "--(",
  // the file name starts at column 65 once the quotes are left out, which is where the screens'
  // heading has it.
  file.resize(12, ' ');
  return r + file + ")\"";
}

// Answers to the 37 rows of the constant table: the given constituents in table order
// with their two answers, every other one answered with an amplitude of 0 (alternately
// "0" and an empty answer).
std::vector<std::string> table_answers(
    std::initializer_list<std::tuple<int, std::string, std::string>> given) {
  // `given` must be in ascending table order. Only its next entry is compared with the current
  // row, so an entry out of order would never match and would hold back all those after it.
  std::vector<std::string> answers;
  auto next = given.begin();
  for (int k = 1; k <= 37; ++k) {
    if (next != given.end() && std::get<0>(*next) == k) {
      answers.push_back(std::get<1>(*next));
      answers.push_back(std::get<2>(*next));
      ++next;
    } else {
      // An amplitude of zero gets no second answer, since the dialogue fills in that row's phase
      // itself. Row 7 is answered "0" and row 8 with an empty line. Six given constituents thus
      // make 6 * 2 + 31 = 43 answers.
      answers.push_back(k % 2 ? "0" : "");
    }
  }
  return answers;
}

// One complete dialogue and the two files it must leave. The data file is compared with the
// fixture of the same name, so a new case needs a fixture called `file_name`.
struct StoreCase {
  const char* what;
  // These stay in the directory, so they also count among the names expected there afterwards.
  std::vector<std::string> references;  // expected files of earlier cases, copied in first
  std::string editor_keys;              // keys of the line editor
  std::vector<std::string> answers;     // every answer after the editor, in order
  std::string file_name;                // the data file stored
  std::string record;                   // the record appended to the station list
};

// Takes the first list by value and appends to that copy, so calls can be nested and given braced
// lists.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The literal is split after each \xF8 because a hex escape takes in every hex digit that follows;
// "\xF839" would be read as a single escape. The pieces make 21 bytes, the same width as the
// template position in stored_record.
const std::string seaport_position =
    " 43\xF8"
    "39.5'N 070\xF8"
    "14.8'W";
// Padding the name to 40 puts the position exactly over the template's. A shorter entry ended by
// "\r" keeps the template behind it, which is what stored_record's dashes and default position
// stand for.
std::string seaport_keys() {
  std::string name = "SEAPORT, MAINE";
  name.resize(40, ' ');
  return name + seaport_position;  // 61 characters end the entry without Enter
}

// The cases do not depend on each other's runs: a derived station reads the fixture of its
// reference, not the file an earlier case wrote. Between them they also cover lower-case and empty
// answers. An empty answer to the T/C question gives a tide station (INFER.TID), and "x" or an
// empty answer to the H/D question derives the station just as "D" does. A derived station is
// never asked for its kind; it takes the one of its reference, as SUBRACE.CUR does from RACE.CUR.
std::vector<StoreCase> store_cases() {
  return {
      {"tide station typed in, no inference",
       {},
       seaport_keys(),
       concat({"SEAPORT", "E", "H", "T", "5.123"}, concat(table_answers({{1, "4.512", "-101.3"},
                                                                         {2, ".711", "-130.2"},
                                                                         {3, "1.023", "-73.8"},
                                                                         {4, "0.456", "-192.4"},
                                                                         {5, "-0.02", "400"},
                                                                         {6, "0.372", "-185.6"}}),
                                                          {"N"})),
       "SEAPORT.TID",
       [] {
         std::string name = "SEAPORT, MAINE";
         name.resize(40, ' ');
         return stored_record(name, "SEAPORT.TID", seaport_position);
       }()},
      {"tide station typed in, inferred constituents on an empty answer",
       {},
       "INFER\r",
       concat({"INFER", "m", "h", "", "1"},
              concat(table_answers(
                         {{1, "1", "-200"}, {2, ".5", "-230"}, {4, "2", "-60"}, {6, "1", "-100"}}),
                     {""})),
       "INFER.TID",
       stored_record("INFER", "INFER.TID")},
      {"current station typed in, with inference",
       {},
       "RACE POINT\r",
       concat({"RACE", "E", "H", "c", "n", "45", "225", ".3"},
              concat(table_answers({{1, "1.8", "-20.5"},
                                    {2, ".4", "-50"},
                                    {3, ".35", "-10"},
                                    {4, ".2", "-300"},
                                    {6, ".15", "-280"}}),
                     {"Y"})),
       "RACE.CUR",
       stored_record("RACE POINT", "RACE.CUR")},
      {"hydraulic current station typed in, no inference",
       {},
       "CANAL\r",
       concat({"CANAL", "", "H", "C", "Y", "10.5", "190.5", "0"},
              concat(table_answers({{1, "2", "-45"}, {4, ".5", "-90"}}), {"n"})),
       "CANAL.CUR",
       stored_record("CANAL", "CANAL.CUR")},
      {"tide station derived by time and height differences",
       {"SEAPORT.TID"},
       "SUBPORT\r",
       {"SUBPORT", "E", "D", "SEAPORT.TID", "+1:00", "+0:30", "N", "+0.5", "-0.3"},
       "SUBPORT.TID",
       stored_record("SUBPORT", "SUBPORT.TID")},
      {"tide station derived by range ratios with the mean level correction",
       {"INFER.TID"},
       "RATIO\r",
       {"RATIO", "M", "d", "INFER.TID", "-0:30", "-0:30", "Y", "3.0", "2.0", "2.0"},
       "RATIO.TID",
       stored_record("RATIO", "RATIO.TID")},
      {"current station derived from a current reference",
       {"RACE.CUR"},
       "SUBRACE\r",
       {"SUBRACE", "E", "x", "RACE.CUR", "+0:45", "-0:30", "2.4", "50", "1.2", "230", "1.5", "1.5"},
       "SUBRACE.CUR",
       stored_record("SUBRACE", "SUBRACE.CUR")},
      {"current station derived from a hydraulic current reference",
       {"CANAL.CUR"},
       "SUBCANAL\r",
       {"SUBCANAL", "", "", "CANAL.CUR", "", "", "3", "15", "3", "195", "1.5", "1.5"},
       "SUBCANAL.CUR",
       stored_record("SUBCANAL", "SUBCANAL.CUR")},
  };
}

// Checks both sides of the script, no question without an answer and no answer without a question,
// before comparing files. Either mismatch means that the answers went to other questions than
// intended.
TEST(VelconDialogue, StoresStationsByteForByte) {
  for (const StoreCase& c : store_cases()) {
    SCOPED_TRACE(c.what);
    Velcon v;
    for (const std::string& reference : c.references) v.copy_fixture(reference);
    // The editor's keys go in as they are, without an added Enter. After the 61 characters of
    // seaport_keys() the entry is already over, and an extra Enter would answer the data file name
    // question.
    type_text(v.keys, c.editor_keys);
    for (const std::string& a : c.answers) type_line(v.keys, a);
    type_line(v.keys, "N");  // DO ANOTHER CASE
    ProgramOutcome outcome;
    try {
      outcome = v.run();
    } catch (const InputEnded&) {
      ADD_FAILURE() << "the dialogue asked for more answers\n" << screen_dump(v.console.screen);
      // Goes on with the next case, as the files of an unfinished dialogue say nothing further.
      continue;
    }
    EXPECT_EQ(outcome.status, 0) << outcome.diagnostic;
    // Keys left in the queue mean that the dialogue ended, or skipped a question, earlier than the
    // script expects.
    EXPECT_EQ(v.keys.keys.size(), 0u) << "answers left over\n" << screen_dump(v.console.screen);
    EXPECT_EQ(read_file_bytes(v.scratch.path() / c.file_name),
              read_file_bytes(fixture_path("velcon/" + c.file_name)));
    // No list exists beforehand, so this is also the form of a newly made one: the single record,
    // its line end and the end-of-file marker.
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "STALIST.T&C"), c.record + "\r\n\x1A");
    // Nothing else is left in the directory (no temporary files).
    std::vector<std::string> want_names = c.references;
    want_names.push_back(c.file_name);
    want_names.push_back("STALIST.T&C");
    std::sort(want_names.begin(), want_names.end());
    EXPECT_EQ(v.directory_names(), want_names);
  }
}

// A derived station takes the clock of its reference's epochs (ZONE, STANDARD_OFFSET) and a
// SOURCE naming the reference as facts after its line 41, and nothing else of the reference's
// facts. Its 41 lines and every screen are those of the same derivation from the reference
// without facts (the expected file, worked out apart from the program).
TEST(VelconDialogue, DerivedStationTakesItsReferencesClock) {
  const std::string plain = read_file_bytes(fixture_path("velcon/SEAPORT.TID"));
  const std::string without_marker = plain.substr(0, plain.size() - 1);
  // Holds a SOURCE of its own, so a derivation that passed the reference's line on, instead of
  // writing "derived from SEAPORT.TID", would show up. In the first case these facts also stand
  // between ZONE and STANDARD_OFFSET, so the two must be found apart from each other.
  const std::string other_facts =
      "NAME Seaport, Maine\r\nPOSITION 43.658 -70.247\r\nDATUM Mean Lower Low Water\r\n"
      "DATUMS MLLW=0 MSL=5.123\r\nSOURCE harmonics-dwf-20191229-free.tcd\r\nSOURCE_ID #9\r\n"
      "LICENCE Public domain\r\nATTRIBUTION NOS\r\n";
  const std::string expected = read_file_bytes(fixture_path("velcon/SUBPORT.TID"));
  const std::string expected_lines = expected.substr(0, expected.size() - 1);
  const struct {
    const char* what;
    std::string reference;
    std::string derived;
  } cases[] = {
      {"a zone and a standard offset",
       without_marker + "ZONE America/New_York\r\n" + other_facts + "STANDARD_OFFSET -5\r\n\x1A",
       expected_lines + "ZONE America/New_York\r\nSTANDARD_OFFSET -5\r\nSOURCE derived from "
                        "SEAPORT.TID\r\n\x1A"},
      {"a standard offset alone", without_marker + "STANDARD_OFFSET 5.5\r\n\x1A",
       expected_lines + "STANDARD_OFFSET 5.5\r\nSOURCE derived from SEAPORT.TID\r\n\x1A"},
      {"facts but no clock: no facts at all", without_marker + other_facts + "\x1A", expected},
      {"a typed reference: no facts", plain, expected},
  };
  // The same answers serve all the runs, the last "N" declining another case; only the reference's
  // facts differ.
  const std::vector<std::string> answers = {"SUBPORT", "E", "D",    "SEAPORT.TID", "+1:00",
                                            "+0:30",   "N", "+0.5", "-0.3",        "N"};
  // The screens of the derivation from the reference without facts.
  Velcon first;
  // This run's final screen is the yardstick for the cases below, so its status is checked as
  // well.
  first.copy_fixture("SEAPORT.TID");
  type_text(first.keys, "SUBPORT\r");
  first.lines(answers);
  EXPECT_EQ(first.run().status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Velcon v;
    // Written under the fixture's name because that name appears on the screen and in the SOURCE
    // line.
    write_file_bytes(v.scratch.path() / "SEAPORT.TID", c.reference);
    type_text(v.keys, "SUBPORT\r");
    v.lines(answers);
    EXPECT_EQ(v.run().status, 0) << screen_dump(v.console.screen);
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "SUBPORT.TID"), c.derived);
    // Facts in the reference must not alter anything shown, neither the listing nor a prompt.
    EXPECT_EQ(v.rows(1, 25), first.rows(1, 25));
    // Deriving only reads the reference, so its bytes are the same afterwards.
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "SEAPORT.TID"), c.reference);
  }
}

// Two names are refused, each under its own message, and the question comes again on the next row.
// The third has exactly eight letters, the longest that is accepted, and leads on to the units
// question, where the input ends.
TEST(VelconDialogue, FirstPageAndDataFileNameRules) {
  Velcon v;
  type_text(v.keys, seaport_keys());
  v.lines({"NINELETTR", "A\"B", "EIGHTLTR"});
  EXPECT_THROW(v.run(), InputEnded);
  std::string seaport_row =
      "\"SEAPORT, MAINE" + std::string(26, ' ') + " 43\u00B039.5'N 070\u00B014.8'W";
  EXPECT_EQ(v.rows(1, 16),
            (std::vector<std::string>{
                title_row, "", "STORES TIDAL CONSTANTS FOR USE IN VELMAR PROGRAM", "",
                "NAME AND LOCATION OF STATION  (MAX. 60 LETTERS) =", "", seaport_row, "",
                "DATA FILE NAME (EXTENSION WILL BE APPENDED) = NINELETTR",
                "MAXIMUM OF 8 LETTERS IN DATA FILE NAME",
                "DATA FILE NAME (EXTENSION WILL BE APPENDED) = A\"B",
                "NO QUOTATION MARK IN DATA FILE NAME",
                "DATA FILE NAME (EXTENSION WILL BE APPENDED) = EIGHTLTR", "",
                "IS DATA IN ENGLISH OR METRIC UNITS (E/M)?", ""}));
}

TEST(VelconDialogue, HarmonicTableScreen) {
  Velcon v;
  type_text(v.keys, "RACE POINT\r");
  // The answers from ".3" on fill the table: Z0, both columns of M2, then a zero amplitude for S2
  // and an empty one for N2. The input ends at K1's amplitude. The "? 0" in the phase column of S2
  // and N2 comes from the dialogue, as no answer was given for it.
  v.lines({"RACE", "E", "H", "c", "n", "45", "225", ".3", "1.8", "-20.5", "0", ""});
  EXPECT_THROW(v.run(), InputEnded);
  EXPECT_EQ(v.rows(1, 25), (std::vector<std::string>{
                               title_row,
                               "",
                               row_of({{20, "HARMONIC CONSTANT DATA"}}),
                               "",
                               "CONSTANTS FOR TIDES OR CURRENTS (T/C) ? c",
                               "",
                               row_of({{1, "DATA STORED IN FILE"}, {29, "RACE.CUR"}}),
                               "",
                               "HYDRAULIC CURRENT STATION (Y/N) ? n",
                               "",
                               "AZIMUTH OF CURRENT AT FLOOD = ? 45",
                               "",
                               "AZIMUTH OF CURRENT AT EBB   = ? 225",
                               "",
                               "Z0 = PERMANENT CURRENT IN REMARKS COLUMN OF NOS FORM 444",
                               "",
                               row_of({{1, "COMPONENT"}, {15, "AMPLITUDE"}, {29, "-EPCHM PRIME"}}),
                               row_of({{15, "B ( or H)"}, {33, "-k'"}}),
                               "",
                               row_of({{1, "Z0"}, {15, "? .3"}}),
                               row_of({{1, "M2"}, {15, "? 1.8"}, {30, "? -20.5"}}),
                               row_of({{1, "S2"}, {15, "? 0"}, {30, "? 0"}}),
                               row_of({{1, "N2"}, {15, "?"}, {30, "? 0"}}),
                               row_of({{1, "K1"}, {15, "?"}}),
                               ""}));
}

// Covers the stretch between the confirmed replacement and the end of the table: until the entry
// is complete, the old file must keep its bytes.
TEST(VelconDialogue, EntryStoppedHalfWayLeavesTheStoredFile) {
  Velcon v;
  const std::string stored = "an earlier station's file\r\n\x1A";
  write_file_bytes(v.scratch.path() / "RACE.CUR", stored);
  type_text(v.keys, "RACE POINT\r");
  // The "Y" after the kind answers the replacement question, which comes up only because RACE.CUR
  // was written above. The input ends at S2's amplitude.
  v.lines({"RACE", "E", "H", "c", "Y", "n", "45", "225", ".3", "1.8", "-20.5"});
  EXPECT_THROW(v.run(), InputEnded);
  // The user has already agreed to the replacement at this point, so unchanged bytes show that
  // agreeing alone writes nothing.
  EXPECT_EQ(read_file_bytes(v.scratch.path() / "RACE.CUR"), stored);
  // The record is written with the data file at the end: a stopped entry lists nothing.
  EXPECT_EQ(v.directory_names(), (std::vector<std::string>{"RACE.CUR"}));
}

TEST(VelconDialogue, ReferenceFileRetypedOnTheSameRow) {
  Velcon v;
  v.copy_fixture("SEAPORT.TID");
  // The comma in the second name checks that a quoted record is read as one field. Neither the
  // quotes nor the end-of-file marker may appear in the listing.
  write_file_bytes(v.scratch.path() / "STALIST.T&C",
                   stored_record("FIRST", "SEAPORT.TID") + "\r\n" +
                       stored_record("SECOND, WITH A COMMA", "OTHER.TID") + "\r\n\x1A");
  type_text(v.keys, "SUBPORT\r");
  // The first name has no file. The second is typed over it on row 12, so only SEAPORT.TID is left
  // there, while the message stays on row 13.
  v.lines({"SUBPORT", "", "D", "NOSUCH.TID", "SEAPORT.TID"});
  EXPECT_THROW(v.run(), InputEnded);
  std::string position = " __\u00B0__._'N ___\u00B0__._'W";
  EXPECT_EQ(v.rows(1, 18),
            (std::vector<std::string>{
                title_row, "", "", "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING STATIONS.",
                "", row_of({{1, "STATION"}, {65, "DATA FILE NAME"}}), "",
                "FIRST-----------------------------------" + position + "--(SEAPORT.TID )",
                "SECOND, WITH A COMMA--------------------" + position + "--(OTHER.TID   )", "", "",
                "REFERENCE STATION DATA FILE NAME = SEAPORT.TID", "FILE NOT FOUND - RETYPE",
                row_of({{1, "DATA STORED IN FILE"}, {29, "SUBPORT.TID"}}), "",
                "TIME DIFFERENCE FOR HIGH/FLOOD (\u00B1H:MM) = ?", "", ""}));
}

TEST(VelconDialogue, ReferenceNamesThatOpenNoFileAreLookedUp) {
  // The reference prompt looks names up as velmar's station prompt does: the extension may
  // be left off, a part of one listed name loads it, and a name of both kinds or a part of
  // several listed names shows those and asks again under them.
  const std::string position = " __\u00B0__._'N ___\u00B0__._'W";
  // The listing as shown, without the record's quotes. The file name field keeps its padding to
  // 12, hence the blank before the parenthesis.
  const std::string first =
      "FIRST-----------------------------------" + position + "--(SEAPORT.TID )";
  const std::string second =
      "SECOND, WITH A COMMA--------------------" + position + "--(OTHER.TID   )";
  const std::string prompt = "REFERENCE STATION DATA FILE NAME = ";
  const std::string stored = row_of({{1, "DATA STORED IN FILE"}, {29, "SUBPORT.TID"}});
  const struct {
    const char* what;
    bool current_too;
    std::vector<std::string> typed;
    std::vector<std::string> rows_from_12;
  } cases[] = {
      {"the extension left off", false, {"seaport"}, {prompt + "seaport", "", stored}},
      {"a part of one listed name loads it", false, {"firs"}, {prompt + "firs", "", stored}},
      {"a part of two listed names, in list order",
       false,
       {"s", "seaport.tid"},
       {prompt + "s", "STATIONS WITH THAT IN THEIR NAMES - TYPE THE DATA FILE NAME:", first, second,
        prompt + "seaport.tid", "", stored}},
      {"a name of both kinds",
       true,
       {"SEAPORT", "SEAPORT.TID"},
       {prompt + "SEAPORT",
        "A TIDE AND A CURRENT FILE HAVE THAT NAME - TYPE IT WITH ITS EXTENSION:", first,
        std::string(64, ' ') + "SEAPORT.CUR", prompt + "SEAPORT.TID", "", stored}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Velcon v;
    v.copy_fixture("SEAPORT.TID");
    // The current file is a plain copy of the tide file, as only its name matters: the answer that
    // follows picks the .TID. It is not in the station list, so it is shown by file name alone,
    // behind 64 blanks to bring it to column 65.
    if (c.current_too)
      write_file_bytes(v.scratch.path() / "SEAPORT.CUR",
                       read_file_bytes(v.scratch.path() / "SEAPORT.TID"));
    // OTHER.TID is listed but has no file. That is enough for the lookup by a part of a name:
    // "firs" is found in FIRST only, "s" in both.
    write_file_bytes(v.scratch.path() / "STALIST.T&C",
                     stored_record("FIRST", "SEAPORT.TID") + "\r\n" +
                         stored_record("SECOND, WITH A COMMA", "OTHER.TID") + "\r\n\x1A");
    type_text(v.keys, "SUBPORT\r");
    std::vector<std::string> answers = {"SUBPORT", "", "D"};
    answers.insert(answers.end(), c.typed.begin(), c.typed.end());
    v.lines(answers);
    EXPECT_THROW(v.run(), InputEnded);
    // The listing above the prompt must still be whole; matches are shown below the prompt, not in
    // its place.
    EXPECT_EQ(v.rows(8, 9), (std::vector<std::string>{first, second}));
    // The prompt stands on row 12, so a case with 3 rows compares 12 to 14 and one with 7 rows
    // compares 12 to 18.
    EXPECT_EQ(v.rows(12, 11 + static_cast<int>(c.rows_from_12.size())), c.rows_from_12);
  }
}

TEST(VelconDialogue, BelowALongListTheScrollKeysLookBackAtTheReferencePrompt) {
  // 7 heading rows, 40 records, two empty rows and the prompt: 26 rows scrolled off.
  const std::string position = " __\u00B0__._'N ___\u00B0__._'W";
  std::string list;
  // `all` collects every row in the order printed, for rows_shown_from to cut 24 rows out of.
  // There are 7 + 40 + 3 = 50, and the last 24, from index 26, are those in view before looking
  // back. One page further up starts at 26 - 24 = 2.
  std::vector<std::string> all = {
      title_row, "",
      "",        "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING STATIONS.",
      "",        row_of({{1, "STATION"}, {65, "DATA FILE NAME"}}),
      ""};
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "STATION " + std::to_string(i);
    const std::string file = "S" + std::to_string(i) + ".TID";
    // The file gets the stored form with quotes and CP437 bytes, while `all` gets the same station
    // as the screen shows it, in UTF-8. The two must describe the same records.
    list += stored_record(name, file) + "\r\n";
    std::string shown = name;
    shown.resize(40, '-');
    std::string field = file;
    field.resize(12, ' ');
    all.push_back(shown + position + "--(" + field + ")");
  }
  // "SEA" is the name as far as it is typed when the scroll keys arrive.
  all.insert(all.end(), {"", "", "REFERENCE STATION DATA FILE NAME = SEA"});
  const struct {
    const char* name;
    std::vector<uint8_t> scans;
    std::size_t first_row_shown;  // index in `all`
  } cases[] = {
      {"PgUp shows the 24 rows above", {scan_code::page_up}, 2},
      {"Home shows the title and the first stations", {scan_code::home}, 0},
      {"End shows the last rows", {scan_code::home, scan_code::end}, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Velcon v;
    write_file_bytes(v.scratch.path() / "STALIST.T&C", list + "\x1A");
    type_text(v.keys, "SUBPORT\r");
    v.lines({"SUBPORT", "", "D"});
    // No Enter follows, so the prompt is still open when the scroll keys come. SEAPORT.TID is not
    // needed in these cases, as the name is never finished.
    type_text(v.keys, "SEA");
    for (uint8_t scan : c.scans) v.keys.keys.push_back(extended_key(scan));
    EXPECT_THROW(v.run(), InputEnded);
    // The 24 rows looked back at are followed by the screen's last row, which is empty here.
    EXPECT_EQ(shown_text_rows(v.console.screen),
              concat(rows_shown_from(all, c.first_row_shown), {""}));
  }

  // The name goes on where it was left, and the reference station is read.
  Velcon v;
  v.copy_fixture("SEAPORT.TID");
  write_file_bytes(v.scratch.path() / "STALIST.T&C", list + "\x1A");
  type_text(v.keys, "SUBPORT\r");
  v.lines({"SUBPORT", "", "D"});
  type_text(v.keys, "SEA");
  // The name is typed in two halves with Home between them. The second half completes SEAPORT.TID
  // only if the scroll key neither ended nor cleared the first.
  v.keys.keys.push_back(extended_key(scan_code::home));
  type_text(v.keys, "PORT.TID\r");
  EXPECT_THROW(v.run(), InputEnded);
  const std::vector<std::string> shown = shown_text_rows(v.console.screen);
  // Equal rows mean that the screen no longer looks back: the keys typed after Home brought the
  // live rows into view again.
  EXPECT_EQ(shown, screen_text_rows(v.console.screen));
  // This row comes only after the reference has been accepted. It is searched for rather than
  // expected at a fixed row, because the listing scrolls.
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      row_of({{1, "DATA STORED IN FILE"}, {29, "SUBPORT.TID"}})),
            shown.end())
      << screen_dump(v.console.screen);
}

// Neither condition stops the dialogue. Without a list the reference can still be named by its
// file, and the units warning is followed by the first time difference question.
TEST(VelconDialogue, MissingStationListAndUnitsWarning) {
  Velcon v;
  v.copy_fixture("INFER.TID");  // METRIC
  type_text(v.keys, "RATIO\r");
  v.lines({"RATIO", "E", "D", "INFER.TID"});
  EXPECT_THROW(v.run(), InputEnded);
  EXPECT_EQ(v.rows(7, 17),
            (std::vector<std::string>{"", "STALIST.T&C FILE MISSING", "", "",
                                      "REFERENCE STATION DATA FILE NAME = INFER.TID", "",
                                      row_of({{1, "DATA STORED IN FILE"}, {29, "RATIO.TID"}}),
                                      "WARNING - REFERENCE STATION UNITS ARE METRIC, NOT ENGLISH",
                                      "", "TIME DIFFERENCE FOR HIGH/FLOOD (\u00B1H:MM) = ?", ""}));
}

// A data file name that names a stored file asks before replacing it: a refusal asks for
// another name (checked again), a yes replaces the file and keeps the list's one record.
TEST(VelconDialogue, AnExistingDataFileIsReplacedOnlyWhenConfirmed) {
  const std::string stored = "an earlier station's file\r\n\x1A";
  const std::string infer_record = stored_record("INFER", "INFER.TID");
  const std::string infer_bytes = read_file_bytes(fixture_path("velcon/INFER.TID"));
  // The data file contains its own record, so storing it under another name changes that field
  // too. "(INFER.TID   )" is 14 bytes, two parentheses around a field of 12, and `field` must be
  // padded to 12 as well, as in "INFER2.TID  ", or the rest of the file would shift. The lambda
  // returns a new string; infer_bytes stays as it was.
  auto infer_stored_as = [&infer_bytes](const std::string& field) {
    std::string bytes = infer_bytes;
    return bytes.replace(bytes.find("(INFER.TID   )"), 14, "(" + field + ")");
  };
  // The closing empty answer goes to the question after the table and has the missing constituents
  // inferred, as in the fixture.
  const std::vector<std::string> infer_table = concat(
      table_answers({{1, "1", "-200"}, {2, ".5", "-230"}, {4, "2", "-60"}, {6, "1", "-100"}}),
      {""});
  const struct {
    const char* what;
    // The second case goes through the name question repeatedly: a refusal, a name with a
    // quotation mark, a stored name refused in turn, then the first name again, which is asked
    // about anew. An earlier refusal is not remembered.
    std::vector<std::string> answers;  // from the data file name to Z0
    std::string list_before;
    std::string stored_as;   // the file written
    std::string file_bytes;  // its expected bytes
    // A record counts as already listed only when it is identical. OTHER names the same data file
    // in the third case, yet its record stays and INFER's is added after it.
    std::string list_after;
  } cases[] = {
      {"refused, then stored under a new name",
       {"INFER", "m", "h", "", "no", "INFER2", "1"},
       infer_record + "\r\n\x1A",
       "INFER2.TID",
       infer_stored_as("INFER2.TID  "),
       infer_record + "\r\n" + stored_record("INFER", "INFER2.TID") + "\r\n\x1A"},
      {"an empty answer refuses, a second stored name too, then a yes",
       {"INFER", "m", "h", "", "", "A\"B", "EXTRA", "", "INFER", "y", "1"},
       infer_record + "\r\n\x1A",
       "INFER.TID",
       infer_bytes,
       infer_record + "\r\n\x1A"},
      {"a yes with no identical record listed",
       {"INFER", "m", "h", "", "Yes", "1"},
       stored_record("OTHER", "INFER.TID") + "\r\n\x1A",
       "INFER.TID",
       infer_bytes,
       stored_record("OTHER", "INFER.TID") + "\r\n" + infer_record + "\r\n\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Velcon v;
    write_file_bytes(v.scratch.path() / "INFER.TID", stored);
    // A second stored file, which one case names and refuses. It must survive in all of them.
    write_file_bytes(v.scratch.path() / "EXTRA.TID", stored);
    write_file_bytes(v.scratch.path() / "STALIST.T&C", c.list_before);
    type_text(v.keys, "INFER\r");
    v.lines(concat(c.answers, infer_table));
    type_line(v.keys, "N");  // DO ANOTHER CASE
    ProgramOutcome outcome;
    // An exception here ends the whole test, not just this case, so the checks below always have a
    // finished run to look at.
    ASSERT_NO_THROW(outcome = v.run()) << screen_dump(v.console.screen);
    EXPECT_EQ(outcome.status, 0) << outcome.diagnostic;
    EXPECT_EQ(v.keys.keys.size(), 0u) << "answers left over";
    EXPECT_EQ(read_file_bytes(v.scratch.path() / c.stored_as), c.file_bytes);
    // After a refusal the file first named must still have its old bytes.
    if (c.stored_as != "INFER.TID") {
      EXPECT_EQ(read_file_bytes(v.scratch.path() / "INFER.TID"), stored);
    }
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "EXTRA.TID"), stored);
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "STALIST.T&C"), c.list_after);
  }
}

// The names opened in a directory, as inotify reports them.
class OpenedNames {
 public:
  // Events are reported only from the moment the watch is set, so this object must exist before
  // the activity it is to notice. If inotify is not available, fd_ is negative and wait_for
  // returns false.
  explicit OpenedNames(const fs::path& directory) : fd_(::inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN);
  }
  ~OpenedNames() {
    // Closing the descriptor also removes its watch.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  OpenedNames(const OpenedNames&) = delete;
  OpenedNames& operator=(const OpenedNames&) = delete;

  // Returns once `name` is opened; false when it is not opened within a minute (a guard
  // against a test that would hang, not a measure of speed).
  bool wait_for(const std::string& name) {
    // Events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event. It is far larger than one event with the longest file name, as a read into
    // too small a buffer fails.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      // poll returns 1 when there are events, 0 when the time is up and -1 on an error; the last
      // two both give false.
      if (fd_ < 0 || ::poll(&ready, 1, 60'000) != 1) return false;
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      // One read can return several events of differing lengths, so they are walked one by one.
      for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // An event about the directory itself carries no name and has len 0. The name ends at its
        // first null byte and may be padded with more, so it is compared as a C string rather than
        // by len.
        if (event->len > 0 && name == event->name) return true;
        // len counts the padding too, so header plus len leads exactly to the next event.
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

 private:
  int fd_;
};

// A second writer (another velcon, a velimport) stores while a confirmed replacement waits
// for the directory's lock: the replacement looks at the list only once it holds the lock,
// so that the record the other writer listed meanwhile is not listed twice. The other
// writer holds the lock until velcon opens the lock file to wait for it, which is after
// velcon's dialogue has ended and its data file is written.
TEST(VelconDialogue, AReplacementDecidesItsRecordUnderTheStoreLock) {
  // This record shares the data file name with INFER's but not the station name, so it is not
  // identical and must stay listed in both cases.
  const std::string other_record = stored_record("OTHER", "INFER.TID");
  const std::string infer_record = stored_record("INFER", "INFER.TID");
  const std::string kept_record = stored_record("KEPT", "KEPT.TID");
  const std::vector<std::string> answers = concat(
      {"INFER", "m", "h", "", "Yes", "1"},
      concat(
          table_answers({{1, "1", "-200"}, {2, ".5", "-230"}, {4, "2", "-60"}, {6, "1", "-100"}}),
          {"", "N"}));
  const struct {
    const char* what;
    std::string listed_meanwhile;  // the record the second writer appends
    std::string list_after;
  } cases[] = {
      {"the identical record, listed meanwhile, stays one record", infer_record,
       other_record + "\r\n" + infer_record + "\r\n\x1A"},
      {"another station listed meanwhile: the record follows it", kept_record,
       other_record + "\r\n" + kept_record + "\r\n" + infer_record + "\r\n\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Velcon v;
    write_file_bytes(v.scratch.path() / "INFER.TID", "an earlier station's file\r\n\x1A");
    write_file_bytes(v.scratch.path() / "STALIST.T&C", other_record + "\r\n\x1A");
    type_text(v.keys, "INFER\r");
    v.lines(answers);

    // Held in an optional so that the lock can be given up in the middle of the scope. Left to the
    // end of the scope, it would still be held during the join, while velcon waits for it.
    std::optional<StoreLock> second_writer;
    second_writer.emplace(lock_station_directory(".", 1));
    // Set up only after this thread has taken the lock. Its own opening of the lock file would
    // otherwise be reported and taken for velcon's.
    OpenedNames opened(v.scratch.path());
    ProgramOutcome outcome;
    std::exception_ptr error;
    // The dialogue needs a thread of its own because it blocks on the lock, while this one plays
    // the second writer. The current directory belongs to the whole process, so both threads work
    // in the scratch directory.
    std::thread velcon([&] {
      try {
        outcome = v.run();
      } catch (...) {
        // An exception that left the thread's function would end the whole program, so it is kept
        // and checked after the join.
        error = std::current_exception();
      }
    });
    // Only noted here and checked after the join. Whatever the result, the lock must be released
    // and the thread joined first, since destroying a thread that was not joined ends the program.
    const bool velcon_waits = opened.wait_for(store_lock_name);
    // Appended while the lock is still held, so velcon cannot have decided about its record yet. A
    // decision made from the list as it was earlier would add INFER's record twice in the first
    // case.
    append_text_line(station_list_name, c.listed_meanwhile, 1);
    second_writer.reset();
    // After the join, `outcome`, `error` and the screen can be read without further
    // synchronisation.
    velcon.join();

    EXPECT_TRUE(velcon_waits) << "velcon never waited for the store lock";
    EXPECT_FALSE(error) << screen_dump(v.console.screen);
    EXPECT_EQ(outcome.status, 0) << outcome.diagnostic;
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "INFER.TID"),
              read_file_bytes(fixture_path("velcon/INFER.TID")));
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "STALIST.T&C"), c.list_after);
  }
}

// Each block is a dialogue of its own with its own directory, and its trace text ends with the
// block.
TEST(VelconDialogue, ReplacementQuestionScreens) {
  const std::string data_name_row = "DATA FILE NAME (EXTENSION WILL BE APPENDED) = ";
  {
    SCOPED_TRACE("typed constants: asked after the kind, the name matched ignoring case");
    Velcon v;
    write_file_bytes(v.scratch.path() / "SEATTLE.TID", "stored\r\n\x1A");
    type_text(v.keys, "X\r");
    // The question repeats the name as typed, seattle, although the stored file is SEATTLE. After
    // "n" the new names go through the usual checks: nine letters are refused, and NEW, which
    // names no file, is taken without a question.
    v.lines({"seattle", "E", "H", "T", "n", "NINELETTR", "NEW"});
    EXPECT_THROW(v.run(), InputEnded);
    EXPECT_EQ(v.rows(5, 16),
              (std::vector<std::string>{
                  "CONSTANTS FOR TIDES OR CURRENTS (T/C) ? T", "",
                  "FILE seattle.TID EXISTS - REPLACE IT (Y/N) ? n", "", data_name_row + "NINELETTR",
                  "MAXIMUM OF 8 LETTERS IN DATA FILE NAME", data_name_row + "NEW", "",
                  row_of({{1, "DATA STORED IN FILE"}, {29, "NEW.TID"}}), "",
                  "Z0 (= H0) IS IN REMARKS COLUMN OF NOS FORM 444.", ""}))
        << screen_dump(v.console.screen);
  }
  {
    SCOPED_TRACE("derived station: asked after the reference is read, with its kind");
    Velcon v;
    v.copy_fixture("RACE.CUR");
    write_file_bytes(v.scratch.path() / "SUBRACE.CUR", "stored\r\n\x1A");
    type_text(v.keys, "SUBRACE\r");
    // The extension .CUR comes from the reference, so the name cannot be checked before the
    // reference is read. The same name given again after "N" is asked about again, and this time
    // confirmed.
    v.lines({"SUBRACE", "E", "D", "RACE.CUR", "N", "SUBRACE", "Y"});
    EXPECT_THROW(v.run(), InputEnded);
    EXPECT_EQ(
        v.rows(7, 21),
        (std::vector<std::string>{
            "", "STALIST.T&C FILE MISSING", "", "", "REFERENCE STATION DATA FILE NAME = RACE.CUR",
            "", "FILE SUBRACE.CUR EXISTS - REPLACE IT (Y/N) ? N", "", data_name_row + "SUBRACE", "",
            "FILE SUBRACE.CUR EXISTS - REPLACE IT (Y/N) ? Y", "",
            row_of({{1, "DATA STORED IN FILE"}, {29, "SUBRACE.CUR"}}), "",
            "TIME DIFFERENCE FOR HIGH/FLOOD (\u00B1H:MM) = ?"}))
        << screen_dump(v.console.screen);
    // The input ends after the "Y" but before the station is complete, so the old bytes are still
    // there.
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "SUBRACE.CUR"), "stored\r\n\x1A");
  }
  {
    SCOPED_TRACE("derived station named as its reference: refused, never a replacement");
    Velcon v;
    v.copy_fixture("RACE.CUR");
    const std::string reference_before = read_file_bytes(v.scratch.path() / "RACE.CUR");
    type_text(v.keys, "SUBRACE\r");
    // The reference typed without its extension; the name then in another case, then new.
    v.lines({"RACE", "E", "D", "RACE", "race", "SUBRACE"});
    EXPECT_THROW(v.run(), InputEnded);
    // Here no Y/N question appears: a name that means the reference's own file goes straight back
    // to the name question. "race" shows that the comparison ignores case.
    EXPECT_EQ(
        v.rows(7, 20),
        (std::vector<std::string>{
            "", "STALIST.T&C FILE MISSING", "", "", "REFERENCE STATION DATA FILE NAME = RACE", "",
            "FILE RACE.CUR IS THE REFERENCE STATION - USE ANOTHER NAME", data_name_row + "race", "",
            "FILE race.CUR IS THE REFERENCE STATION - USE ANOTHER NAME", data_name_row + "SUBRACE",
            "", row_of({{1, "DATA STORED IN FILE"}, {29, "SUBRACE.CUR"}}), ""}))
        << screen_dump(v.console.screen);
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "RACE.CUR"), reference_before);
  }
}

// A failure with no recovery of its own: the report line, the case abandoned with no file
// touched, then the next question; the run ends with the failure status.
struct AbandonCase {
  const char* what;
  std::vector<std::string> references;
  std::string editor_keys;
  std::vector<std::string> answers;
  // The two numbers of the report line, as in "ERROR #  64  AT LINE  430".
  int code;
  int location;
};

TEST(VelconDialogue, FailuresAbandonTheCase) {
  const std::string short_reference = " 0 0\r\n 1.0 0\r\n 1.0 -10\r\n\x1A";
  const std::vector<AbandonCase> cases = {
      {"a data file name that cannot be created", {}, "X\r", {"A/B", "E", "H", "T"}, 64, 430},
      {"a reference file that ends early",
       {"SHORT.TID"},
       "X\r",
       {"SUB", "E", "D", "SHORT.TID"},
       62,
       452},
      {"a zero reference range",
       {"INFER.TID"},
       "X\r",
       {"SUB", "M", "D", "INFER.TID", "", "", "Y", "3", "2", "0"},
       11,
       453},
      {"zero reference speeds",
       {"RACE.CUR"},
       "X\r",
       {"SUB", "E", "D", "RACE.CUR", "", "", "1", "0", "1", "180", "0", "0"},
       11,
       453},
  };
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(c.what);
    Velcon v;
    for (const std::string& r : c.references) {
      // The one reference that is written here instead of being copied from the fixtures.
      if (r == "SHORT.TID") {
        write_file_bytes(v.scratch.path() / r, short_reference);
      } else {
        v.copy_fixture(r);
      }
    }
    // A list with a record in it, so that an abandoned case that added to it or rewrote it would
    // be noticed.
    const std::string list_before = stored_record("KEPT", "KEPT.TID") + "\r\n\x1A";
    write_file_bytes(v.scratch.path() / "STALIST.T&C", list_before);
    type_text(v.keys, c.editor_keys);
    for (const std::string& a : c.answers) type_line(v.keys, a);
    // The input ends at the next question: the run still ends with the failure reported.
    const ProgramOutcome outcome = v.run();
    // The failure was reported before the keys ran out, so InputEnded does not leave run(). The
    // end of input becomes the last line of the diagnostic instead.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.diagnostic.ends_with("\nvelcon: input ended before the dialogue did"))
        << outcome.diagnostic;
    // How far down the report stands depends on the case, so the rows are counted back from the
    // cursor, which waits at the question. The report is three rows above it, its parts 14 columns
    // apart.
    int r = screen_cursor_row(v.console.screen);
    EXPECT_EQ(v.rows(r - 3, r),
              (std::vector<std::string>{row_of({{1, "ERROR #"},
                                                {15, " " + std::to_string(c.code)},
                                                {29, " AT LINE"},
                                                {43, " " + std::to_string(c.location)}}),
                                        "", "", "DO ANOTHER CASE (Y/N) ?"}))
        << screen_dump(v.console.screen);
    EXPECT_EQ(read_file_bytes(v.scratch.path() / "STALIST.T&C"), list_before);
    // Only the references and the list may remain: no partly written station and no temporary
    // file.
    std::vector<std::string> want_names = c.references;
    want_names.push_back("STALIST.T&C");
    std::sort(want_names.begin(), want_names.end());
    EXPECT_EQ(v.directory_names(), want_names);
  }
}

TEST(VelconDialogue, AfterAFailureTheNextCaseStoresAndTheRunReportsIt) {
  Velcon v;
  type_text(v.keys, "X\r");
  // The "Y" answers DO ANOTHER CASE after the failure, and the next keys go to the line editor of
  // a new case.
  v.lines({"A/B", "E", "H", "T", "Y"});
  type_text(v.keys, "CANAL\r");
  v.lines(concat({"CANAL", "", "H", "C", "Y", "10.5", "190.5", "0"},
                 concat(table_answers({{1, "2", "-45"}, {4, ".5", "-90"}}), {"n", "N"})));
  ProgramOutcome outcome = v.run();
  // A later success does not clear the failure: the status stays 1 and the diagnostic still holds
  // the first case's code, 64.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.diagnostic.find("64"), std::string::npos) << outcome.diagnostic;
  EXPECT_EQ(read_file_bytes(v.scratch.path() / "CANAL.CUR"),
            read_file_bytes(fixture_path("velcon/CANAL.CUR")));
}

TEST(VelconDialogue, StationListThatCannotBeAppendedToIsReportedAndTheFileStillStored) {
  Velcon v;
  // A directory in the list's place cannot be opened for appending, which gives EISDIR whatever
  // the user's permissions are.
  fs::create_directory(v.scratch.path() / "STALIST.T&C");
  type_text(v.keys, "CANAL\r");
  // The input ends at the hydraulic question, as the report is already on the screen by then.
  v.lines(concat({"CANAL", "", "H", "C"}, {}));
  EXPECT_EQ(v.run().status, 1) << "the reported failure outlives the input";
  // The answer "C" stands on row 5, the file name on row 7; the list failure follows.
  EXPECT_EQ(v.row(8), row_of({{1, "ERROR #"},
                              {15, " " + std::to_string(failure_code_for_errno(EISDIR))},
                              {29, " AT LINE"},
                              {43, " 431"}}));
  EXPECT_EQ(v.row(9), "STALIST.T&C FILE MISSING");
  // Unlike the failures that abandon the case, this one is followed by the case's own next
  // question.
  EXPECT_EQ(v.row(11), "HYDRAULIC CURRENT STATION (Y/N) ?");
}

}  // namespace
