// A current station's flood and ebb directions in every format: veltide's heading says what
// XTide's heading says for the same station (also when it gives none), and the JSON fields, the CSV
// column and the iCalendar events carry them, each row with the direction of its own flow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path xtide_binary = fs::path(VELMAR_SOURCE_DIR) / "../shared/peers/xtide/tide";

// XTide's "Flood direction 50° true" and "Ebb direction 230° true" lines for a station.
std::vector<std::string> xtide_direction_lines(const std::string& name) {
  ScratchDirectory home;
  write_file_bytes(home.path() / ".disableXTidedisclaimer", "");
  const ProgramRun run =
      run_program_headless({"/usr/bin/env", "HFILE_PATH=" + std::string(expected_database_path),
                            "HOME=" + home.path().string(), xtide_binary.string(), "-l", name, "-b",
                            "2027-01-05 00:00", "-e", "2027-01-05 01:00", "-em", "pSsMm"},
                           "");
  std::vector<std::string> lines;
  for (const std::string& line : output_lines(run.out))
    if (line.find(" direction ") != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(CurrentDirections, TheHeadingSaysWhatThePeersDoes) {
  SKIP_WITHOUT_DATABASE();
  if (!fs::exists(xtide_binary)) GTEST_SKIP() << "XTide is not at " << xtide_binary;
  ScratchDirectory scratch;
  for (const char* name : {"Hell Gate (off Mill Rock), New York Current",
                           "Edmonds, 2.5 miles west of (Depth 198.5ft), Puget Sound, Washington "
                           "Current",
                           "Saddle Bag Island Passage (Depth 238ft), Rosario Strait, Washington "
                           "Current"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> peer = xtide_direction_lines(name);
    const ProgramRun run = veltide({"--from", "2027-01-05", "--days", "1", name});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = output_lines(run.out);
    ASSERT_GE(lines.size(), 3u);
    if (peer.empty()) {
      // The station gives none: neither program names one.
      EXPECT_EQ(run.out.find(" direction "), std::string::npos) << run.out;
      continue;
    }
    ASSERT_EQ(peer.size(), 2u);
    // "Flood direction 50° true" and "Ebb direction 230° true", on one line here.
    std::string want = "  " + peer[0] + ", " + peer[1];
    want[2] = 'f';
    const std::size_t ebb = want.find("Ebb");
    ASSERT_NE(ebb, std::string::npos);
    want[ebb] = 'e';
    EXPECT_EQ(lines[2], want);
  }
}

TEST(CurrentDirections, JsonCsvAndICalendarCarryThem) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const std::vector<std::string> at = {"--from", "2027-01-05", "--days", "1", "#3"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), at.begin(), at.end());
    const ProgramRun run = veltide(more);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::string json = with({"--format", "json"});
  EXPECT_NE(json.find("\"flood_direction_deg\": 50,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"ebb_direction_deg\": 230,"), std::string::npos) << json;

  // Read back by Python's csv module: each flood row 50, each ebb row 230, a slack none.
  write_file_bytes("events.csv", with({"--format", "csv"}));
  const ProgramRun csv = python(
      "import csv, sys\n"
      "rows = list(csv.DictReader(open(sys.argv[1], newline='')))\n"
      "assert rows, 'no rows'\n"
      "for r in rows:\n"
      "    want = {'flood': '50', 'ebb': '230', 'slack': ''}[r['event']]\n"
      "    assert r['direction'] == want, (r['event'], r['direction'])\n"
      "print(len(rows))\n",
      "events.csv");
  EXPECT_EQ(csv.status, 0) << csv.err;
  // Values at a step: the direction of the flow's sign.
  write_file_bytes("values.csv", with({"--format", "csv", "--step", "1h"}));
  const ProgramRun values = python(
      "import csv, sys\n"
      "for r in csv.DictReader(open(sys.argv[1], newline='')):\n"
      "    v = float(r['value'])\n"
      "    want = '50' if v > 0 else '230' if v < 0 else ''\n"
      "    assert r['direction'] == want, (v, r['direction'])\n",
      "values.csv");
  EXPECT_EQ(values.status, 0) << values.err;
  // A tide station's CSV keeps its columns.
  const ProgramRun tide =
      veltide({"--from", "2027-01-05", "--days", "1", "--format", "csv", "#74"});
  EXPECT_TRUE(tide.out.starts_with("time,zone,event,value,unit,datum,station,credit\r\n"));

  write_file_bytes("events.ics", with({"--format", "ics"}));
  const ProgramRun ics = python(
      "import sys, icalendar\n"
      "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
      "n = 0\n"
      "for e in cal.walk('VEVENT'):\n"
      "    s, d = str(e['SUMMARY']), str(e.get('DESCRIPTION', ''))\n"
      "    if s.startswith('Flood'): assert 'flood direction 50\\u00b0 true' in d, d; n += 1\n"
      "    if s.startswith('Ebb'): assert 'ebb direction 230\\u00b0 true' in d, d; n += 1\n"
      "assert n > 0\n",
      "events.ics");
  EXPECT_EQ(ics.status, 0) << ics.err;
}

}  // namespace
