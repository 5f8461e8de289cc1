// The station choice: the list screen, the file-name dialogue with its messages at their
// rows, and what a load puts into StationData.
#include "velmar/station_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/failure.h"
#include "common/locations.h"
#include "velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

// These records are both written into STALIST.T&C and used for expectations: the rows built by
// shown take the same names, and the loaded title is compared with a slice of the record. Changing
// a name here means changing the literal names in the rows below too.
const std::string honolulu = record("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");
const std::string boston = record("BOSTON, MASSACHUSETTS", "BOSTON.TID");
// Seven letters and 56 blanks put the second heading at column 64. The spacing is compared
// exactly, so it is part of the expectation.
const std::string heading_row_5 = "STATION" + std::string(56, ' ') + "DATA FILE NAME";

// Rows 1 to 6 of the list screen.
std::vector<std::string> heading_rows() {
  // Six rows, the last one empty, so whatever follows the headings starts on row 7. The row
  // numbers in the tests below are counted from that.
  return {title_row(),   "", "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:", "",
          heading_row_5, ""};
}

// The plain path through the dialogue: files and answers are prepared first, because
// choose_station takes its keys from the script and throws InputEnded once they run out. The
// screen is checked before the loaded values, so a wrong row is reported apart from a wrong field.
TEST(StationChoice, ListsStationsAndLoadsTheNamedFile) {
  ScriptedVelmar v;
  v.write("STALIST.T&C", station_list({honolulu, boston}));
  v.write("HONOLULU.TID", station_file());
  type_line(v.keys, "HONOLULU.TID");

  choose_station(v.velmar);

  std::vector<std::string> want = heading_rows();
  want.insert(want.end(),
              {shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"),
               shown("BOSTON, MASSACHUSETTS", "BOSTON.TID"), "", "DATA FILE NAME = HONOLULU.TID"});
  expect_screen_rows(v.console.screen, want);
  // Headings fill rows 1 to 6, the two records rows 7 and 8, an empty row is 9 and the prompt is
  // on row 10. Enter then leaves the cursor at the start of row 11.
  EXPECT_EQ(screen_cursor_row(v.console.screen), 11);
  EXPECT_EQ(screen_cursor_column(v.console.screen), 1);

  const StationData& s = v.velmar.station;
  EXPECT_EQ(s.data_file_name, "HONOLULU.TID");
  EXPECT_EQ(s.file_too_short, 0);
  EXPECT_EQ(s.flood_azimuth, 0);
  EXPECT_EQ(s.z0, 2.345);
  EXPECT_EQ(s.station_kind, 0);
  EXPECT_EQ(s.amplitude[constituent::M2], 1.234);
  // The sign is turned on loading. M2 and S2 are stored with opposite signs, so a load that copied
  // the number or took its magnitude would fail on one of the two.
  EXPECT_EQ(s.epoch[constituent::M2], 123.4) << "stored -123.4 is an epoch of 123.4";
  EXPECT_EQ(s.amplitude[constituent::S2], 0.5);
  EXPECT_EQ(s.epoch[constituent::S2], -123.4) << "stored 123.4 is an epoch of -123.4";
  EXPECT_EQ(s.amplitude[constituent::MS4], 0);
  // The title is 77 characters of the list record, starting at its second character; the record's
  // first character is not part of it.
  EXPECT_EQ(s.station_title, honolulu.substr(1, 77));
  EXPECT_EQ(s.units_text, "ENGLISH");
  EXPECT_EQ(s.height_units, "FEET");
  EXPECT_EQ(s.current_units, "KNOTS");
}

struct ListCase {
  const char* what;
  // Needed beside list_bytes, because an empty list file and a missing one both have no bytes, yet
  // they must give different rows.
  bool list_exists;
  std::string list_bytes;
  // The row straight below the headings: empty when the list file exists, the message when it does
  // not.
  std::string row_7;
};

// An unusable list must not stop the dialogue. In all three cases one row stands between the
// headings and the prompt, so the prompt is on row 8 and the cursor ends on row 9.
TEST(StationChoice, EmptyOrMissingListStillAsksForAName) {
  const std::vector<ListCase> cases = {
      {"empty file", true, "", ""},
      {"only the end-of-file marker", true, "\x1A", ""},
      {"missing", false, "", "STALIST.T&C FILE MISSING"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedVelmar v;
    if (c.list_exists) v.write("STALIST.T&C", c.list_bytes);
    v.write("HONOLULU.TID", station_file());
    type_line(v.keys, "HONOLULU.TID");

    choose_station(v.velmar);

    std::vector<std::string> want = heading_rows();
    want.insert(want.end(), {c.row_7, "DATA FILE NAME = HONOLULU.TID"});
    expect_screen_rows(v.console.screen, want);
    EXPECT_EQ(screen_cursor_row(v.console.screen), 9);
  }
}

TEST(StationChoice, RefusedNamesKeepThePromptOnItsRow) {
  // An empty name, long names and a name with an extension no file has are all not found; each
  // time the prompt comes back on its row with the message below it, and nothing of the
  // refused answer is left on the prompt row.
  struct Case {
    const char* what;
    std::string list_bytes;
    std::vector<std::string> typed;
    // When false, the script holds refused names alone, and InputEnded shows that the dialogue was
    // still waiting for another answer.
    bool loads;  // the last name loads; otherwise the input ends at the prompt
    std::vector<std::string> rows_after_heading;
    // After a load the cursor is at the start of the row below the prompt, where the old message
    // still stands: {11, 1}. While waiting it is behind the prompt, whose text with its trailing
    // blank takes 17 columns: {9, 18}.
    Cursor cursor;
    // The field keeps the last answer even when that was refused, so the waiting case expects
    // NEITHER.TID.
    std::string data_file_name;
  };
  const Case cases[] = {
      {"four refused, then loaded",
       station_list({honolulu, boston}),
       {"", "NO-SUCH-STATION-FILE.TID", std::string(70, 'L') /* runs into the next row */,
        "HONOLULU.DAT", "HONOLULU.TID"},
       true,
       {shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"),
        shown("BOSTON, MASSACHUSETTS", "BOSTON.TID"), "", "DATA FILE NAME = HONOLULU.TID",
        "FILE NOT FOUND - RETYPE"},
       {11, 1},
       "HONOLULU.TID"},
      {"two refused, waiting on the same row",
       station_list({honolulu}),
       {"NOPE.TID", "NEITHER.TID"},
       false,
       {shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"), "",
        "DATA FILE NAME =", "FILE NOT FOUND - RETYPE"},
       {9, 18},
       "NEITHER.TID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedVelmar v;
    v.write("STALIST.T&C", c.list_bytes);
    v.write("HONOLULU.TID", station_file());
    // The answers are queued together and read one per prompt. The name of 70 letters starts at
    // column 18 and so runs 7 characters past column 80; the expected rows prove that this tail is
    // cleared as well, since the message row shows nothing but the message.
    for (const std::string& name : c.typed) type_line(v.keys, name);

    if (c.loads) {
      choose_station(v.velmar);
    } else {
      EXPECT_THROW(choose_station(v.velmar), InputEnded);
    }

    std::vector<std::string> want = heading_rows();
    want.insert(want.end(), c.rows_after_heading.begin(), c.rows_after_heading.end());
    expect_screen_rows(v.console.screen, want);
    expect_cursor(v.console.screen, c.cursor);
    EXPECT_EQ(v.velmar.station.data_file_name, c.data_file_name);
  }
}

TEST(StationChoice, NamesThatOpenNoFileAreLookedUp) {
  // A name without its extension takes the one data file it names; a name of both a tide
  // and a current file, or a part of listed names (never of the positions or the file
  // names), shows those below the answer and asks again under them; anything else is not
  // found, with a word on where stations come from when there is no list at all.
  const std::string cur_unlisted = std::string(64, ' ') + "HONOLULU.CUR";
  const std::string both = "A TIDE AND A CURRENT FILE HAVE THAT NAME - TYPE IT WITH ITS EXTENSION:";
  const std::string named = "STATIONS WITH THAT IN THEIR NAMES - TYPE THE DATA FILE NAME:";
  // A station found in the list is shown below the answer exactly as in the list itself, so these
  // rows serve for both places. A file that is not listed shows its file name alone, starting at
  // column 65.
  const std::string honolulu_row = shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");
  const std::string boston_row = shown("BOSTON, MASSACHUSETTS", "BOSTON.TID");
  struct Case {
    const char* what;
    bool list_exists;
    std::vector<std::string> extra_files;  // beside HONOLULU.TID
    std::vector<std::string> typed;
    bool loads;  // the last name loads; otherwise the input ends at the prompt
    // Starts with the prompt row. When several stations are offered, the answer stays where it was
    // typed and a new prompt follows the offered rows; after a plain refusal the prompt row is
    // reused.
    std::vector<std::string> rows_after_list;
    // The name of the file that was opened, which may differ from the answer: typing honolulu
    // gives HONOLULU.TID while the prompt row keeps the lower case. If nothing was loaded, it is
    // the answer as typed.
    std::string data_file_name;
  };
  const Case cases[] = {
      {"the extension left off, in lower case",
       true,
       {},
       {"honolulu"},
       true,
       {"DATA FILE NAME = honolulu", ""},
       "HONOLULU.TID"},
      {"a file of the very name is taken first",
       true,
       {"HONOLULU"},
       {"HONOLULU"},
       true,
       {"DATA FILE NAME = HONOLULU", ""},
       "HONOLULU"},
      {"both kinds: the listed one as listed, the other by its file name",
       true,
       {"HONOLULU.CUR"},
       {"Honolulu", "HONOLULU.CUR"},
       true,
       {"DATA FILE NAME = Honolulu", both, honolulu_row, cur_unlisted,
        "DATA FILE NAME = HONOLULU.CUR", ""},
       "HONOLULU.CUR"},
      {"a part of one name loads that station, after a refusal whose message stays below",
       true,
       {},
       {"NOPE.TID", "oahu"},
       true,
       {"DATA FILE NAME = oahu", "FILE NOT FOUND - RETYPE"},
       "HONOLULU.TID"},
      {"a part of one name, accents and case aside, loads it",
       true,
       {},
       {"hawa\x8Bi"},
       true,
       {"DATA FILE NAME = hawa\u00EFi", ""},
       "HONOLULU.TID"},
      {"a part of two names, in list order",
       true,
       {},
       {"a"},
       false,
       {"DATA FILE NAME = a", named, honolulu_row, boston_row, "DATA FILE NAME ="},
       "a"},
      {"the positions and the file names are no part of the names",
       true,
       {},
       {"18.4", "honolulu.t"},
       false,
       {"DATA FILE NAME =", "FILE NOT FOUND - RETYPE"},
       "honolulu.t"},
      {"no list at all",
       false,
       {},
       {"honolulu.t"},
       false,
       {"DATA FILE NAME =", "FILE NOT FOUND - RETYPE (STATIONS ARE STORED BY velcon OR velimport)"},
       "honolulu.t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedVelmar v;
    if (c.list_exists) v.write("STALIST.T&C", station_list({honolulu, boston}));
    v.write("HONOLULU.TID", station_file());
    // The extra files have the same contents as HONOLULU.TID, so z0 proves that a load took place
    // but not from which file; the check of data_file_name at the end tells them apart.
    for (const std::string& file : c.extra_files) v.write(file, station_file());
    for (const std::string& name : c.typed) type_line(v.keys, name);

    if (c.loads) {
      choose_station(v.velmar);
      EXPECT_EQ(v.velmar.station.z0, 2.345);
    } else {
      EXPECT_THROW(choose_station(v.velmar), InputEnded);
    }

    std::vector<std::string> want = heading_rows();
    // With a list, two records and an empty row put the prompt on row 10. Without one, the message
    // takes row 7 with no empty row after it, and the prompt is on row 8.
    if (c.list_exists)
      want.insert(want.end(), {honolulu_row, boston_row, ""});
    else
      want.push_back("STALIST.T&C FILE MISSING");
    want.insert(want.end(), c.rows_after_list.begin(), c.rows_after_list.end());
    expect_screen_rows(v.console.screen, want);
    EXPECT_EQ(v.velmar.station.data_file_name, c.data_file_name);
  }
}

// A comma makes the answer invalid as input, so it is asked again before any file is looked for,
// and the prompt moves from row 8 to row 10. The refusal of NOPE must then use row 11 and return
// to row 10; a row remembered from the first prompt would overwrite the earlier answer.
TEST(StationChoice, CommaAnswerIsRedoneAndTheNewPromptRowCounts) {
  ScriptedVelmar v;
  v.write("STALIST.T&C", station_list({}));
  v.write("HONOLULU.TID", station_file());
  type_line(v.keys, "A,B");
  type_line(v.keys, "NOPE");
  type_line(v.keys, "HONOLULU.TID");

  choose_station(v.velmar);

  std::vector<std::string> want = heading_rows();
  want.insert(want.end(), {"", "DATA FILE NAME = A,B", "?Redo from start",
                           "DATA FILE NAME = HONOLULU.TID", "FILE NOT FOUND - RETYPE"});
  expect_screen_rows(v.console.screen, want);
}

TEST(StationChoice, LongListScrollsAndTheMessageFollowsThePrompt) {
  // 6 heading rows, 20 records, an empty row and the prompt: the answer leaves the prompt
  // on row 23 after scrolling, so the message goes to row 24 and the prompt comes back on 23.
  ScriptedVelmar v;
  std::string list;
  // The prompt is the 28th line and Enter needs a 29th. With 24 scrolling rows that moves
  // everything up by 5, which takes heading row 6 to row 1 and the prompt to row 23.
  std::vector<std::string> want = {""};  // after the scroll, heading row 6 stands on row 1
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "STATION " + std::to_string(i);
    const std::string file = "S" + std::to_string(i) + ".TID";
    list += record(name, file) + "\r\n";
    want.push_back(shown(name, file));
  }
  v.write("STALIST.T&C", list + "\x1A");
  v.write("HONOLULU.TID", station_file());
  type_line(v.keys, "NOPE");
  type_line(v.keys, "HONOLULU.TID");

  choose_station(v.velmar);

  // The second Enter moves from row 23 to row 24 and needs no further scroll, so the message is
  // still there under the accepted name.
  want.insert(want.end(), {"", "DATA FILE NAME = HONOLULU.TID", "FILE NOT FOUND - RETYPE"});
  expect_screen_rows(v.console.screen, want);
  EXPECT_EQ(screen_cursor_row(v.console.screen), 24);
}

TEST(StationChoice, BelowALongListTheScrollKeysLookBackWhileTheNameIsTyped) {
  // 6 heading rows, 60 records, an empty row and the prompt: 44 rows scrolled off.
  std::string list;
  // The whole text as if the screen had no end, so that any view of it is a window of 24 rows
  // given by its first index.
  std::vector<std::string> all = heading_rows();
  for (int i = 1; i <= 60; ++i) {
    const std::string name = "STATION " + std::to_string(i);
    const std::string file = "S" + std::to_string(i) + ".TID";
    list += record(name, file) + "\r\n";
    all.push_back(shown(name, file));
  }
  // The name has no Enter yet, so the text is 68 rows long and the live window starts at index 68
  // - 24 = 44.
  all.insert(all.end(), {"", "DATA FILE NAME = HONO"});
  const struct {
    const char* name;
    std::vector<uint8_t> scans;
    // PgUp goes back one window from the live one, 44 - 24 = 20. Home goes to index 0, and PgDn
    // from there to 24.
    std::size_t first_row_shown;  // index in `all`
  } cases[] = {
      {"PgUp shows the 24 rows above", {scan_code::page_up}, 20},
      {"Home shows the title and the first stations", {scan_code::home}, 0},
      {"PgDn after Home", {scan_code::home, scan_code::page_down}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedVelmar v;
    v.write("STALIST.T&C", list + "\x1A");
    type_text(v.keys, "HONO");
    for (uint8_t scan : c.scans) v.keys.keys.push_back(extended_key(scan));
    // The keys run out in the middle of the name, which leaves the looked-back view in place for
    // the comparison.
    EXPECT_THROW(choose_station(v.velmar), InputEnded);
    expect_screen_rows(shown_text_rows(v.console.screen), rows_shown_from(all, c.first_row_shown));
  }

  // The name goes on where it was left: the next key brings back the live rows and is typed.
  ScriptedVelmar v;
  v.write("STALIST.T&C", list + "\x1A");
  v.write("HONOLULU.TID", station_file());
  type_text(v.keys, "HONO");
  v.keys.keys.push_back(extended_key(scan_code::home));
  // These letters must be added to the HONO typed before Home; if looking back dropped or changed
  // the pending answer, a different name would be looked up.
  type_line(v.keys, "LULU.TID");
  choose_station(v.velmar);
  EXPECT_EQ(v.velmar.station.data_file_name, "HONOLULU.TID");
  all.back() = "DATA FILE NAME = HONOLULU.TID";
  // Enter adds the cursor's empty row, so the text now has 69 rows and the live window starts at
  // index 45.
  all.push_back("");
  expect_screen_rows(shown_text_rows(v.console.screen), rows_shown_from(all, all.size() - 24));
}

TEST(StationChoice, FileOf143BytesIsTooShortAndTheChoiceStartsAgain) {
  ScriptedVelmar v;
  v.write("STALIST.T&C", station_list({honolulu}));
  // One byte below the limit: the 144-byte file in the next test passes the length check.
  const std::string short_file = station_file().substr(0, 143);
  v.write("SHORT.TID", short_file);
  v.write("HONOLULU.TID", station_file());
  std::vector<std::string> list_rows = heading_rows();
  list_rows.insert(list_rows.end(), {shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"), ""});

  // First: the message below the answer, waiting for a key.
  type_line(v.keys, "SHORT.TID");
  EXPECT_THROW(choose_station(v.velmar), InputEnded);
  std::vector<std::string> want = list_rows;
  want.insert(want.end(),
              {"DATA FILE NAME = SHORT.TID", "NOT ENOUGH DATA IN FILE - HIT ANY KEY TO CONTINUE"});
  expect_screen_rows(v.console.screen, want);
  EXPECT_EQ(v.velmar.station.file_too_short, 1);
  // The refused file must be left on disk byte for byte as it was.
  EXPECT_EQ(read_file_bytes(v.scratch.path() / "SHORT.TID"), short_file);

  // Then any key, an extended one too, brings back the whole list and the prompt.
  v.keys.keys.push_back(extended_key(scan_code::f1));
  type_line(v.keys, "HONOLULU.TID");
  choose_station(v.velmar);
  want = list_rows;
  want.push_back("DATA FILE NAME = HONOLULU.TID");
  expect_screen_rows(v.console.screen, want);
  // The flag was 1 after the short file, so a successful load has to reset it.
  EXPECT_EQ(v.velmar.station.file_too_short, 0);
  EXPECT_EQ(v.velmar.station.z0, 2.345);
}

// A file can pass the length check and still run out while its items are read. That is a Failure
// thrown out of choose_station, not a message followed by a new prompt as for the shorter file.
TEST(StationChoice, FileThatEndsEarlyIsFailure62) {
  const std::string whole = station_file();
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"144 bytes pass the length test but hold too few items", whole.substr(0, 144)},
      {"the units word missing", whole.substr(0, whole.size() - 10)},
      {"only 36 constituent lines", whole.substr(0, 22 + 18 + 36 * 18)},
  };
  // The last case keeps 22 + 18 bytes ahead of the constituent lines and 36 lines of 18 bytes, 688
  // bytes in all, so the cut falls between two lines and not inside a number.
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ScriptedVelmar v;
    v.write("STALIST.T&C", station_list({honolulu}));
    v.write("EARLY.TID", bytes);
    type_line(v.keys, "EARLY.TID");
    try {
      choose_station(v.velmar);
      // Without this the test would pass silently if nothing were thrown, because the checks stand
      // in the catch block.
      ADD_FAILURE() << "want failure 62, got a loaded station";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, 62);
      EXPECT_EQ(failure.location, location::station_file_read);
    }
  }
}

TEST(StationChoice, NegativeStationKindIsRefusedAndTheChoiceStartsAgain) {
  ScriptedVelmar v;
  v.write("STALIST.T&C", station_list({honolulu}));
  StationFileText odd;
  // The rest of the file text keeps its defaults, so the refusal can come from the station type
  // alone.
  odd.z0_kind = kind_line("  -1.0");
  v.write("ODD.TID", station_file(odd));
  type_line(v.keys, "ODD.TID");

  // The message waits for a key and the script has none left, so the screen is caught with the
  // message still on it.
  EXPECT_THROW(choose_station(v.velmar), InputEnded);

  std::vector<std::string> want = heading_rows();
  want.insert(want.end(),
              {shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID"), "", "DATA FILE NAME = ODD.TID",
               "STATION TYPE IN FILE IS NOT VALID - HIT ANY KEY TO CONTINUE"});
  expect_screen_rows(v.console.screen, want);
  // The station record was fresh, so 0 shows that z0 was not taken over before the type was
  // checked.
  EXPECT_EQ(v.velmar.station.z0, 0) << "the refused file must not become the station";
}

// Either case of M selects the metric words, whatever letters follow, as Mx shows. The other words
// tried give feet and knots, including X, which names no unit system.
TEST(StationChoice, UnitWordsFollowTheFirstLetterOfTheUnitsWord) {
  struct UnitsCase {
    std::string units, height, current;
  };
  const std::vector<UnitsCase> cases = {
      {"METRIC", "METERS", "METERS/SEC"}, {"metric", "METERS", "METERS/SEC"},
      {"Mx", "METERS", "METERS/SEC"},     {"ENGLISH", "FEET", "KNOTS"},
      {"english", "FEET", "KNOTS"},       {"X", "FEET", "KNOTS"},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.units);
    ScriptedVelmar v;
    v.write("STALIST.T&C", station_list({}));
    StationFileText text;
    text.units = c.units;
    // A type of 2 also shows that a value above 1 is accepted and stored as it is, in contrast to
    // the negative type above.
    text.z0_kind = kind_line("   2.0");
    v.write("UNITS.CUR", station_file(text));
    type_line(v.keys, "UNITS.CUR");
    choose_station(v.velmar);
    EXPECT_EQ(v.velmar.station.station_kind, 2);
    EXPECT_EQ(v.velmar.station.height_units, c.height);
    EXPECT_EQ(v.velmar.station.current_units, c.current);
  }
  // Calls the word choice directly, without a station file or a dialogue around it.
  EXPECT_EQ(unit_words_of("").height_units, "FEET");
  EXPECT_EQ(unit_words_of("").current_units, "KNOTS");
}

}  // namespace
