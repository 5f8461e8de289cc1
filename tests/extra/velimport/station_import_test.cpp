// Imports into a scratch directory: the data file in layout H, the station list kept to one
// record per station, file names, refusals that change nothing, and finding a station by
// what the user typed.
#include "tools/velimport/station_import.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"
#include "tools/databases/station_conversion.h"

namespace {

// A tide station with Greenwich epochs in the Pacific time zone (UTC-8), a constituent
// outside the 37, and one the database calls by another name (LDA2 is Lmbda2).
DatabaseStation testport() {
  DatabaseStation s;
  s.record_number = 41;
  s.name_utf8 = "Testport, Somewhere Bay, Oregon";
  s.latitude_deg = 44.625;      // 44°37.5'
  s.longitude_deg = -124.0433;  // 0.0433 x 60 = 2.598'
  s.time_zone = ":America/Los_Angeles";
  s.zone_offset_hours = 0;
  s.level_units = "feet";
  s.datum_offset = 4.321;
  s.datum_name = "Mean Lower Low Water";
  s.constituents = {{"M2", 28.9841042, 2.3456, 200.0},
                    {"K1", 15.0410686, 1.5, 10.0},
                    {"LDA2", 29.4556253, 0.02, 0.0},
                    {"MK4", 59.0662028, 0.01, 5.0}};
  return s;
}

// A current station whose epochs are for its own meridian (UTC-5).
DatabaseStation swiftwater() {
  DatabaseStation s;
  s.record_number = 7;
  s.name_utf8 = "Swiftwater Narrows, Maine Current";
  s.latitude_deg = 44.1;
  s.longitude_deg = -68.5;
  s.time_zone = ":America/New_York";
  s.zone_offset_hours = -5;
  s.level_units = "knots";
  s.datum_offset = -0.25;
  s.flood_direction_deg = 45;
  s.ebb_direction_deg = 225;
  s.constituents = {{"M2", 28.9841042, 1.8, 90.0}};
  return s;
}

std::string zero_lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += " 0.000       0.0\n";
  return lines;
}

std::vector<std::string> listed_titles() {
  return parse_station_list(read_file_bytes(station_list_name));
}

TEST(StationImport, TideStationFileIsLayoutHWithLocalEpochs) {
  ScratchDirectory scratch;
  const ImportOutcome outcome = import_station(testport(), std::nullopt);
  EXPECT_EQ(outcome.file_name, "TESTPORT.TID");
  EXPECT_TRUE(outcome.record_added);
  EXPECT_DOUBLE_EQ(outcome.local_zone_hours, -8);
  // K' = epoch - 8 x speed, reduced to 0..360, stored negated:
  // M2 200 - 231.8728336 + 360 = 328.127; K1 10 - 120.3285488 + 360 = 249.671;
  // Lmbda2 0 - 235.6450024 + 360 = 124.355.
  const std::string record =
      "\"Testport, Somewhere Bay, Oregon          44\xF8"
      "37.5'N 124\xF8"
      "02.6'W--(TESTPORT.TID)\"";
  const std::string want = crlf(
                               "   0.0       0.0    \n"
                               " 4.321       0.0\n"
                               " 2.346    -328.1\n" +
                               zero_lines(2) + " 1.500    -249.7\n" + zero_lines(11) +
                               " 0.020    -124.4\n" + zero_lines(21) + record +
                               "\nENGLISH\n"
                               // The station's facts follow line 41.
                               "NAME Testport, Somewhere Bay, Oregon\n"
                               "ZONE America/Los_Angeles\n"
                               "POSITION 44.625 -124.0433\n"
                               "STANDARD_OFFSET -8\n"
                               "DATUM Mean Lower Low Water\n"
                               "SOURCE_ID #41\n"
                               // Every constituent, at the source's precision, with its
                               // Greenwich phase (the fixture's epochs are Greenwich's).
                               "CONSTITUENTS M2:2.3456:200 K1:1.5:10 LDA2:0.02:0 MK4:0.01:5\n") +
                           "\x1A";
  EXPECT_EQ(read_file_bytes("TESTPORT.TID"), want);
  EXPECT_EQ(read_file_bytes(station_list_name), crlf(record + "\n") + "\x1A");
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_EQ(outcome.notes[0],
            "kept 1 constituent(s) beyond the 37 in the facts (for veltide), largest MK4 0.010");
}

TEST(StationImport, CurrentStationKeepsItsLocalEpochsAndAzimuths) {
  ScratchDirectory scratch;
  DatabaseStation hydraulic = swiftwater();
  hydraulic.name_utf8 = "Roaring Gut, Maine Current";
  hydraulic.level_units = "knots^2";
  import_station(swiftwater(), std::nullopt);
  import_station(hydraulic, std::nullopt);

  const auto current = station_file_lines(parse_station_file(read_file_bytes("SWIFTWAT.CUR"), 0),
                                          StationLayout::harmonic);
  EXPECT_EQ(current[0], "  45.0     225.0    ");
  EXPECT_EQ(current[1], "-0.250       1.0");
  EXPECT_EQ(current[2], " 1.800     -90.0");
  EXPECT_EQ(current[39].substr(0, 41), "\"Swiftwater Narrows, Maine Current       ");
  EXPECT_EQ(current[40], "ENGLISH");
  const auto rooted = parse_station_file(read_file_bytes("ROARINGG.CUR"), 0);
  EXPECT_EQ(rooted.station_kind, 2);
  EXPECT_EQ(rooted.z0, -0.25);
}

TEST(StationImport, ImportingAgainReplacesTheFileAndListsTheStationOnce) {
  ScratchDirectory scratch;
  import_station(testport(), std::nullopt);
  DatabaseStation revised = testport();
  revised.constituents[0].amplitude = 3.0;
  const ImportOutcome again = import_station(revised, std::nullopt);
  EXPECT_EQ(again.file_name, "TESTPORT.TID");
  EXPECT_FALSE(again.record_added);
  EXPECT_EQ(listed_titles().size(), 1u);
  EXPECT_EQ(parse_station_file(read_file_bytes("TESTPORT.TID"), 0).amplitude[constituent::M2], 3.0);
}

TEST(StationImport, FileNamesStayUniqueAndOthersFilesUntouched) {
  ScratchDirectory scratch;
  write_file_bytes("testport.tid", "someone's own file");  // not listed; names match ignoring case
  DatabaseStation other = testport();
  other.name_utf8 = "Testport, Other Side, Oregon";
  EXPECT_EQ(import_station(testport(), std::nullopt).file_name, "TESTPOR2.TID");
  EXPECT_EQ(import_station(other, std::nullopt).file_name, "TESTPOR3.TID");
  EXPECT_EQ(import_station(testport(), std::nullopt).file_name, "TESTPOR2.TID");
  EXPECT_EQ(read_file_bytes("testport.tid"), "someone's own file");
  EXPECT_EQ(listed_titles().size(), 2u);
}

// The list is updated after the data file is complete; when the update fails, the next
// import takes the unlisted file of the same station up again instead of a second name.
TEST(StationImport, AFailedListUpdateIsMendedByImportingAgain) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(station_list_name);
  EXPECT_THROW(import_station(testport(), std::nullopt), Failure);
  EXPECT_EQ(parse_station_file(read_file_bytes("TESTPORT.TID"), 0).z0, 4.321);
  std::filesystem::remove(station_list_name);
  const ImportOutcome again = import_station(testport(), std::nullopt);
  EXPECT_EQ(again.file_name, "TESTPORT.TID");
  EXPECT_TRUE(again.record_added);
  EXPECT_EQ(listed_titles().size(), 1u);
}

TEST(StationImport, AsNamesTheFile) {
  ScratchDirectory scratch;
  const ImportOutcome outcome = import_station(testport(), std::string("Oregon1"));
  EXPECT_EQ(outcome.file_name, "Oregon1.TID");
  EXPECT_EQ(listed_titles().at(0).substr(64, 12), "Oregon1.TID ");
}

TEST(StationImport, RefusalsChangeNoFile) {
  struct Case {
    const char* why;
    DatabaseStation station;
    std::optional<std::string> as_name;
  };
  DatabaseStation other_port = testport();
  other_port.name_utf8 = "Otherport, Oregon";
  DatabaseStation odd_units = swiftwater();
  odd_units.level_units = "Unknown";
  const std::vector<Case> cases = {
      {"another station's file", other_port, "testport"},
      {"a file nobody listed", swiftwater(), "LOOSE"},
      {"nine characters", testport(), "TESTPORTS"},
      {"an extension", testport(), "TEST.TID"},
      {"a path", testport(), "../TEST"},
      {"empty", testport(), ""},
      {"units this system cannot hold", odd_units, std::nullopt},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    import_station(testport(), std::nullopt);
    write_file_bytes("LOOSE.CUR", "kept");
    const std::string list_before = read_file_bytes(station_list_name);
    const std::string file_before = read_file_bytes("TESTPORT.TID");
    EXPECT_THROW(import_station(c.station, c.as_name), ImportError) << c.why;
    EXPECT_EQ(read_file_bytes(station_list_name), list_before) << c.why;
    EXPECT_EQ(read_file_bytes("TESTPORT.TID"), file_before) << c.why;
    EXPECT_EQ(read_file_bytes("LOOSE.CUR"), "kept") << c.why;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              3)
        << c.why;
  }
}

// Subordinate stations are found too; a part naming one reference station means it even
// when subordinate stations share the part.
TEST(FindStation, SubordinateStationsAndTheReferenceStationsFirst) {
  auto subordinate = [](int record, const char* name) {
    StationSummary s{record, name, "feet", ""};
    s.subordinate = true;
    return s;
  };
  const std::vector<StationSummary> stations = {
      {1, "Seattle, Puget Sound, Washington", "feet", ""},
      subordinate(2, "Seattle Harbor Island, Washington"),
      subordinate(3, "Tacoma Narrows, Washington"),
      subordinate(4, "Tacoma, Commencement Bay, Washington"),
      subordinate(5, "Gig Harbor, Washington"),
      {6, "Gig Harbor, Washington", "feet", ""}};
  EXPECT_EQ(find_station(stations, "seattle").record_number, 1);
  EXPECT_EQ(find_station(stations, "harbor island").record_number, 2);
  EXPECT_EQ(find_station(stations, "#3").record_number, 3);
  EXPECT_EQ(find_station(stations, "gig harbor, washington").record_number, 6);
  try {
    find_station(stations, "tacoma");
    ADD_FAILURE() << "tacoma was accepted";
  } catch (const ImportError& error) {
    EXPECT_NE(std::string(error.what()).find("2 stations match \"tacoma\""), std::string::npos)
        << error.what();
  }
}

// Stations whose list names would read alike (the same 40 characters, wherever they are)
// get their record number after the name, all but the first.
TEST(RecordNameSuffixes, ForStationsThatWouldShareARecord) {
  auto station = [](int record, const char* name, double latitude, bool subordinate) {
    StationSummary s{record, name, "knots", ""};
    s.subordinate = subordinate;
    s.latitude_deg = latitude;
    s.longitude_deg = -122.5;
    return s;
  };
  const char* long_name =
      "Anderson Point, east of, Colvos Passage (Depth 153.5ft), Puget Sound, Washington Current";
  const char* shallower =
      "Anderson Point, east of, Colvos Passage (Depth 61.7ft), Puget Sound, Washington Current";
  const std::vector<StationSummary> stations = {
      station(3, long_name, 47.5, true),   // a subordinate: after the reference stations
      station(7, shallower, 47.5, false),  // its depth within its 40 characters: its own
      station(9, long_name, 47.5, false),  // the first reference station of the name keeps it
      station(11, long_name, 47.6, false)  // elsewhere, but alike in the list: a number
  };
  const std::map<int, std::string> want = {{3, " #3"}, {11, " #11"}};
  EXPECT_EQ(record_name_suffixes(stations), want);

  DatabaseStation suffixed;
  suffixed.name_utf8 = long_name;
  suffixed.latitude_deg = 47.5;
  suffixed.longitude_deg = -122.5;
  suffixed.record_name_suffix = " #1234";
  // The name as the record holds it (abbreviated, then cut at 40) is cut to 34 characters
  // and its trailing blank to leave room for the suffix.
  EXPECT_EQ(record_name_and_position(suffixed).substr(0, 40),
            "Anderson Pt., E. of, Colvos Pass. #1234 ");
}

TEST(FindStation, ByRecordExactNameOrUniquePart) {
  const std::vector<StationSummary> stations = {
      {1, "Seattle, Puget Sound, Washington", "feet", ""},
      {2, "Port Townsend, Washington", "feet", ""},
      {3, "Seattle Ferry Terminal, Washington", "feet", ""},
      {4, "Port", "feet", ""}};
  struct Case {
    const char* wanted;
    int record;  // -1: refused
    const char* message_part;
  };
  for (const Case& c :
       {Case{"#2", 2, ""}, Case{"SEATTLE, puget sound, washington", 1, ""}, Case{"townsend", 2, ""},
        Case{"port", 4, ""},  // exact beats part
        Case{"seattle", -1, "  #1  Seattle, Puget Sound, Washington\n  #3  "},
        Case{"Tacoma", -1, "no station's name contains \"Tacoma\""},
        Case{"#9", -1, "no station has record number #9"}, Case{"#x", -1, "record number"},
        Case{"", -1, "no station's name contains \"\""}}) {
    if (c.record >= 0) {
      EXPECT_EQ(find_station(stations, c.wanted).record_number, c.record) << c.wanted;
      continue;
    }
    try {
      find_station(stations, c.wanted);
      ADD_FAILURE() << c.wanted << " was accepted";
    } catch (const ImportError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos)
          << "want a message with \"" << c.message_part << "\", got: " << error.what();
    }
  }
}

}  // namespace
