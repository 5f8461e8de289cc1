// velimport's subordinate stations, --near and --metric as a user runs them, and a
// subordinate station typed into velcon with the import's answers giving the import's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "extra/velimport/printed_highs_and_lows.h"
#include "extra/velimport/velimport_run.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"
#include "tools/databases/station_conversion.h"
#include "tools/velimport/subordinate_import.h"

namespace {

namespace fs = std::filesystem;

std::string number_text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// "+0:01" for a database offset of 1 (hours x 100 + minutes).
std::string typed_time(int hours_and_minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%d:%02d", hours_and_minutes < 0 ? '-' : '+',
                std::abs(hours_and_minutes) / 100, std::abs(hours_and_minutes) % 100);
  return text;
}

// velcon's answers after the data file name for the differences the import used.
std::vector<std::string> velcon_answers(const DatabaseSubordinate& sub, const SubordinatePlan& plan,
                                        const std::string& reference_file, bool tide) {
  std::vector<std::string> answers = {"E", "D", reference_file, typed_time(sub.high_time_add),
                                      typed_time(sub.low_time_add)};
  const StationDifferences& d = plan.differences;
  if (tide) {
    answers.push_back("Y");
    for (double v : {d.subordinate_range, d.subordinate_mean_tide_level, d.reference_range})
      answers.push_back(number_text(v));
  } else {
    for (double v :
         {d.subordinate_flood_speed, d.subordinate_flood_azimuth, d.subordinate_ebb_speed,
          d.subordinate_ebb_azimuth, d.reference_flood_speed, d.reference_ebb_speed})
      answers.push_back(number_text(v));
  }
  answers.push_back("N");  // DO ANOTHER CASE
  return answers;
}

// A tide station by range ratios (Southport, from Portland, Maine) and a current station
// (Old Man Shoal, from Pollock Rip Channel), both in the zone of their references so that
// the typed "+H:MM" answers hold the database's time differences exactly.
TEST(SubordinateImport, VelconTypedWithTheSameAnswersStoresTheSameFile) {
  SKIP_WITHOUT_DATABASE();
  const struct {
    int record;
    bool tide;
    const char* extension;
  } cases[] = {{2100, true, ".TID"}, {4492, false, ".CUR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    ScratchDirectory scratch;
    const auto sub = read_database_subordinate(c.record);
    ASSERT_TRUE(sub);
    const auto reference = read_database_station(sub->reference_record);
    ASSERT_TRUE(reference);
    import_station(*reference, std::string("REFSTA"));
    const SubordinateOutcome outcome = import_subordinate(*sub, std::string("SUBSTA"), false, "");
    // The same zone as the reference: the typed differences are the database's.
    ASSERT_EQ(outcome.plan.high_shift_hours, database_offset_hours(sub->high_time_add));
    const std::string file_name = std::string("SUBSTA") + c.extension;
    const std::string imported = read_file_bytes(file_name);
    fs::remove(file_name);
    fs::remove(station_list_name);

    std::string input = outcome.import.record.substr(1, 61);  // the editor ends at 61
    input += "SUBSTA\r";
    for (const std::string& a :
         velcon_answers(*sub, outcome.plan, std::string("REFSTA") + c.extension, c.tide))
      input += a + "\r";
    const ProgramRun run = run_program_headless({VELCON_BINARY}, input);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    // velcon stores the 41 lines and, after them, the clock of the reference's epochs (both
    // stations are in Eastern time, as the import's own facts say) and where it came from;
    // the import adds the station's other facts.
    EXPECT_EQ(read_file_bytes(file_name),
              imported.substr(0, station_items_end(imported, 0)) +
                  "\r\nZONE America/New_York\r\nSTANDARD_OFFSET -5\r\nSOURCE derived from REFSTA" +
                  c.extension + "\r\n\x1A");
    const StationFacts facts = read_station_facts(imported);
    EXPECT_EQ(facts.zone, "America/New_York");
    EXPECT_EQ(facts.standard_offset_hours, -5.0);
    ASSERT_TRUE(facts.differences);
    EXPECT_EQ(facts.name, sub->name_utf8);
    EXPECT_EQ(":" + facts.zone, sub->time_zone);
    EXPECT_EQ(facts.source_id, "#" + std::to_string(c.record));
    EXPECT_EQ(facts.differences->reference_id, "#" + std::to_string(sub->reference_record));
    EXPECT_EQ(facts.differences->reference_name, reference->name_utf8);
    // Hours x 100 + minutes, as the database holds them.
    EXPECT_EQ(facts.differences->high_time_minutes,
              sub->high_time_add / 100 * 60 + sub->high_time_add % 100);
    EXPECT_EQ(facts.differences->low_time_minutes,
              sub->low_time_add / 100 * 60 + sub->low_time_add % 100);
    EXPECT_EQ(read_file_bytes(station_list_name), outcome.import.record + "\r\n\x1A");
  }
}

// Stations that differ only in depth share their record's 40-character name and position;
// each gets its own record and file, and importing one again replaces only its own file.
TEST(SubordinateImport, StationsThatWouldShareARecordGetAFileEach) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun first = velimport({"#1265", "#1266", "#1935"});
  ASSERT_EQ(first.status, 0) << first.err;
  const auto titles = parse_station_list(read_file_bytes(station_list_name));
  ASSERT_EQ(titles.size(), 3u);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ANDERSO2.CUR", "ANDERSO3.CUR", "ANDERSON.CUR",
                                             "STALIST.T&C"}));
  // Shortened further ("E.", "D."), the three names keep their depths within 40 characters
  // and need no record number to read apart.
  EXPECT_TRUE(titles[0].starts_with("Anderson Pt., E. of, Colvos Pass. (D. 15")) << titles[0];
  EXPECT_TRUE(titles[1].starts_with("Anderson Pt., E. of, Colvos Pass. (D. 61")) << titles[1];
  EXPECT_TRUE(titles[2].starts_with("Anderson Pt., E. of, Colvos Pass. (D. 35")) << titles[2];

  const std::string kept_first = read_file_bytes("ANDERSON.CUR");
  const std::string kept_second = read_file_bytes("ANDERSO2.CUR");
  const ProgramRun again = velimport({"--metric", "#1935"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(contains(again.out, "stored in ANDERSO3.CUR; already listed")) << again.out;
  EXPECT_EQ(read_file_bytes("ANDERSON.CUR"), kept_first);
  EXPECT_EQ(read_file_bytes("ANDERSO2.CUR"), kept_second);
  EXPECT_EQ(parse_station_file(read_file_bytes("ANDERSO3.CUR"), 0).units_text, "METRIC");
  EXPECT_EQ(parse_station_list(read_file_bytes(station_list_name)).size(), 3u);
}

TEST(SubordinateImport, ReportsTheDerivationAndItsAgreement) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"Southport, Townsend Gut"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = output_lines(run.out);
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[0], "Southport, Townsend Gut, Maine (#2100)");
  EXPECT_EQ(lines[1],
            "  tide station derived from Portland, Casco Bay, Maine (#54), feet (ENGLISH)");
  EXPECT_EQ(lines[2], "  time differences +0:01 high, +0:01 low (standard times of both)");
  EXPECT_TRUE(lines[3].starts_with("  heights x0.98 high, x0.98 low: ranges ")) << lines[3];
  EXPECT_EQ(lines[5], "  stored in SOUTHPOR.TID; added to STALIST.T&C");
  EXPECT_TRUE(
      lines[6].starts_with("  against the reference's extremes moved by the differences, "
                           "January 2000: "))
      << lines[6];
  const StationConstants stored = parse_station_file(read_file_bytes("SOUTHPOR.TID"), 0);
  EXPECT_EQ(stored.station_kind, 0);
  // Layout D: line 2 is Z0, three blanks and the kind in "#".
  const std::string contents = read_file_bytes("SOUTHPOR.TID");
  EXPECT_EQ(contents.substr(contents.find("\r\n") + 2 + 6, 4), "   0");
}

TEST(SubordinateImport, RefusedStationsChangeNothing) {
  SKIP_WITHOUT_DATABASE();
  // A station whose high and low time differences are 2.5 hours or more apart.
  int refused_record = -1;
  for (const auto& s : database_stations()) {
    if (!s.subordinate) continue;
    const auto sub = read_database_subordinate(s.record_number);
    if (std::fabs(database_offset_hours(sub->high_time_add) -
                  database_offset_hours(sub->low_time_add)) >= 2.5) {
      refused_record = s.record_number;
      break;
    }
  }
  ASSERT_GE(refused_record, 0);
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"#787", "#" + std::to_string(refused_record)});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "are 2.5 hours or more apart")) << run.err;
  EXPECT_TRUE(contains(run.err, "no file changed")) << run.err;
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(VelimportNear, ListsTheNearestStationsByDistance) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"--near=-33.86,151.21", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = output_lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], " record        km      nmi  bearing  kind               derived  name");
  double previous = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double km = std::stod(lines[i].substr(9, 8));
    const double nmi = std::stod(lines[i].substr(18, 8));
    EXPECT_GE(km, previous) << lines[i];
    EXPECT_NEAR(nmi, km / 1.852, 0.06) << lines[i];
    previous = km;
  }
  const ProgramRun seattle = velimport({"--near", "47.6026,-122.3393"});
  ASSERT_EQ(seattle.status, 0) << seattle.err;
  const auto rows = output_lines(seattle.out);
  ASSERT_EQ(rows.size(), 11u) << seattle.out;  // the header and the default 10
  EXPECT_TRUE(rows[1].starts_with("   #787       0.0      0.0")) << rows[1];
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--near"},
                                              {"--near", "95,0"},
                                              {"--near", "1;2"},
                                              {"--near", "47,-122", "--metric"},
                                              {"--near", "47,-122", "seattle"}}) {
    const ProgramRun refused = velimport(bad);
    EXPECT_EQ(refused.status, 2) << bad.back();
    EXPECT_TRUE(contains(refused.err, "usage: velimport")) << refused.err;
  }
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(VelimportMetric, StoresMetresThatVelmarReports) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  ASSERT_EQ(velimport({"--as", "FEET", "#787"}).status, 0);
  const ProgramRun metric = velimport({"--metric", "--as", "METRES", "#787"});
  ASSERT_EQ(metric.status, 0) << metric.err;
  EXPECT_TRUE(contains(metric.out, "metres (METRIC, from feet)")) << metric.out;
  const StationConstants feet = parse_station_file(read_file_bytes("FEET.TID"), 0);
  const StationConstants metres = parse_station_file(read_file_bytes("METRES.TID"), 0);
  EXPECT_EQ(metres.units_text, "METRIC");
  // Each value stored to 3 decimals: the metric one within the two roundings of the feet one.
  EXPECT_NEAR(metres.z0, feet.z0 * 0.3048, 0.0005 + 0.0005 * 0.3048);
  for (int k = 0; k < constituent_count; ++k) {
    EXPECT_NEAR(metres.amplitude[k], feet.amplitude[k] * 0.3048, 0.0005 + 0.0005 * 0.3048)
        << constituent_names[k];
    EXPECT_EQ(metres.minus_epoch[k], feet.minus_epoch[k]) << constituent_names[k];
  }
  const ProgramRun run =
      run_program_headless({VELMAR_BINARY}, "  METRES.TID\r2021/07/01\r2021/07/01\rN\rY\rN\r");
  const auto rows = output_lines(run.out);
  ASSERT_GE(rows.size(), 5u) << run.out;
  EXPECT_EQ(rows[4], "HIGHS AND LOWS IN METERS.");
}

}  // namespace

namespace {

// Jewfish Hole's derived curve has two turns within a refinement step of each other in
// January 2000 (hour 133), where the refinement stepped back onto the turn just found and the
// comparison never ended.
TEST(SubordinateImport, ComparisonEndsWhereTwoTurnsLieClose) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"#3315"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "stored in JEWFISHH.TID")) << run.out;
}

// Minutes from 2000/01/01 00:00 of each entry of a highs and lows listing that begins on
// 2000/01/01 and ends in February 2000: the date lines and the lines that carry a day's
// entries on, each entry 16 characters, "     HH:MM  VVVV".
std::vector<long> listed_minutes(const std::string& printed) {
  std::vector<long> minutes;
  std::size_t at = printed.find("\r\n2000/01/01");
  if (at == std::string::npos) return minutes;
  long day = 0;
  for (at += 2; at < printed.size() && printed[at] != '\f';) {
    std::size_t end = printed.find("\r\n", at);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(at, end - at);
    if (line.starts_with("2000/")) {
      day = (std::stol(line.substr(5, 2)) == 1 ? 0 : 31) + std::stol(line.substr(8, 2)) - 1;
      line = line.substr(10);
    }
    for (std::size_t e = 0; e + 16 <= line.size(); e += 16)
      minutes.push_back(day * 1440 + std::stol(line.substr(e + 5, 2)) * 60 +
                        std::stol(line.substr(e + 8, 2)));
    at = end + 2;
  }
  return minutes;
}

// velmar's own highs and lows at the imported Jewfish Hole, January 2000: where two turns lie
// close (2000/01/06, near 12:55) the list once printed the same turn for ever. Run under a
// time limit, so that a list without end shows as a killed program rather than a test that
// hangs.
TEST(SubordinateImport, VelmarHighsAndLowsEndWhereTwoTurnsLieClose) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  ASSERT_EQ(velimport({"#3315"}).status, 0);
  // The last extreme is the first at or after the end of 01/31.
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(print_highs_and_lows(scratch.path(), "JEWFISHH.TID", "2000/01/01",
                                               "2000/01/31", "2000/02/01", printed));
  // No turn listed twice: every entry later than the one before it. Some four a day.
  const std::vector<long> minutes = listed_minutes(printed);
  EXPECT_GT(minutes.size(), 31u * 3);
  EXPECT_LT(minutes.size(), 31u * 7);
  for (std::size_t k = 1; k < minutes.size(); ++k)
    EXPECT_GT(minutes[k], minutes[k - 1]) << "entry " << k;
}

}  // namespace

namespace {

// With the suffixes, no two of the database's 5,407 stations share a record, so that no
// import takes the file of another station.
TEST(RecordNameSuffixes, EveryStationOfTheDatabaseHasARecordOfItsOwn) {
  SKIP_WITHOUT_DATABASE();
  const auto stations = database_stations();
  const auto suffixes = record_name_suffixes(stations);
  std::set<std::string> records;
  for (const auto& s : stations) {
    DatabaseStation named;
    named.name_utf8 = s.name_utf8;
    named.latitude_deg = s.latitude_deg;
    named.longitude_deg = s.longitude_deg;
    if (const auto found = suffixes.find(s.record_number); found != suffixes.end())
      named.record_name_suffix = found->second;
    records.insert(record_name_and_position(named));
  }
  EXPECT_EQ(stations.size(), 5407u);
  EXPECT_EQ(records.size(), stations.size());
}

}  // namespace
