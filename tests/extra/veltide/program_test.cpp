// veltide run as a user runs it: the station found by its data file, a listed name or the
// database; every bad option one line on standard error with status 2 and nothing written;
// -o FILE written whole; and the formats read by independent parsers (Python's csv and json
// modules, and the icalendar package).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "stationfiles/station_file.h"
#include "support/test_support.h"

namespace {

// A text with no newline comes back whole, because find then gives npos and substr takes
// everything up to the end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(VeltideProgram, BadCommandLinesAreOneLineWithStatus2AndWriteNothing) {
  const bool database = open_default_database();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the start of the line after "veltide: "
    bool needs_database = false;
    std::size_t candidates = 0;  // the lines after it
  };
  const std::vector<Case> cases = {
      {{"--frum", "2027-01-01", "SEATTLE"}, "unknown option --frum"},
      {{"--from", "2027-02-30", "SEATTLE"}, "\"2027-02-30\" is no date"},
      {{"--from", "27-01-05", "SEATTLE"}, "\"27-01-05\" is no date"},
      {{"--step", "30s", "SEATTLE"}, "\"30s\" is no step"},
      {{"--step", "25h", "SEATTLE"}, "\"25h\" is no step"},
      {{"--step", "0", "SEATTLE"}, "\"0\" is no step"},
      {{"--at", "2027-01-05 25:00", "SEATTLE"}, "\"2027-01-05 25:00\" is no time"},
      {{"--zone", "Mars/Olympus_Mons", "SEATTLE"}, "--zone Mars/Olympus_Mons: no such time zone"},
      {{"--datum", "mhhw", "SEATTLE"}, "--datum mhhw: give station, msl, lat or hat"},
      {{"--datum", "lat", "SANDIEGO"}, "--datum: a current station has no datum"},
      {{"--units", "fathoms", "SEATTLE"}, "--units fathoms"},
      {{"--format", "xml", "SEATTLE"}, "--format xml"},
      {{"--format", "ics", "--step", "1h", "SEATTLE"}, "--format ics holds events"},
      {{"--from", "2027-01-05", "--to", "2027-01-04", "SEATTLE"}, "--to is before --from"},
      {{"--from", "2000-01-01", "--to", "2100-01-01", "SEATTLE"}, "the interval is longer"},
      {{"--days", "36526", "SEATTLE"}, "--days 36526"},
      {{"--days", "2", "--to", "2027-01-05", "SEATTLE"}, "give --to or --days, not both"},
      {{"Port", "Townsend"}, "name one station"},
      {{}, "name a station"},
      // The example list: every listed name holds an "a".
      {{"a"}, "8 listed stations match \"a\"", false, 8},
      {{"Atlantis Harbour"}, "no station's name contains \"Atlantis Harbour\"", true},
      // Two current stations, neither clearly first ("Port Townsend" alone takes the tide
      // station: the lookup's table).
      {{"Port Townsend Canal (Depth"}, "2 stations match \"Port Townsend Canal (Depth\"", true, 2},
      // More candidates than shown: 20 lines, then how many more.
      {{"Creek"}, "", true, 21},
  };
  for (const Case& c : cases) {
    if (c.needs_database && !database) continue;
    ScratchDirectory scratch;
    copy_example_stations();
    write_file_bytes("out.txt", "kept");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), {"-o", "out.txt"});
    const ProgramRun run = veltide(arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(first_line(run.err).starts_with("veltide: " + c.message)) << run.err;
    EXPECT_EQ(output_lines(run.err).size(), 1 + c.candidates) << run.err;
    EXPECT_EQ(read_file_bytes("out.txt"), "kept");
  }
}

TEST(VeltideProgram, ANameOfBothATideAndACurrentFileIsAskedToBeNamedWithItsExtension) {
  ScratchDirectory scratch;
  copy_example_stations();
  // A real current station's bytes are stored under the tide station's stem, so the two names
  // differ in nothing but the extension.
  write_file_bytes("SEATTLE.CUR", read_file_bytes("SANDIEGO.CUR"));
  // The name is given in lower case, while the message must show the stored names in capitals.
  const ProgramRun both = veltide({"--from", "2027-01-05", "seattle"});
  EXPECT_EQ(both.status, 2) << both.err;
  EXPECT_EQ(both.out, "");
  EXPECT_EQ(output_lines(both.err),
            (std::vector<std::string>{
                "veltide: both SEATTLE.TID and SEATTLE.CUR are stored; name one with its extension",
                "  SEATTLE.TID", "  SEATTLE.CUR"}));
  // Either full name must settle the ambiguity while both files are still there.
  for (const char* named : {"SEATTLE.TID", "SEATTLE.CUR"}) {
    const ProgramRun run = veltide({"--from", "2027-01-05", named});
    EXPECT_EQ(run.status, 0) << named << run.err;
  }
}

TEST(VeltideProgram, TheStationByDataFileListedNameOrDatabase) {
  struct Case {
    const char* name;
    // Compared whole, with its two leading spaces.
    const char* origin;  // the second line of the text report
    bool needs_database = false;
  };
  const bool database = open_default_database();
  // The names go from a file's stem, through a file name in the wrong case and parts of listed
  // names, to a record number and part of a database name. Port Townsend alone matches three
  // reference stations, so the last case needs "(Point" to leave one. The expected record numbers
  // 787 and 777 hold for the named database file only; another default database would need other
  // values.
  for (const Case& c : {Case{"SEATTLE", "  tide station, SEATTLE.TID"},
                        Case{"seattle.tid", "  tide station, SEATTLE.TID"},
                        Case{"puget", "  tide station, SEATTLE.TID"},
                        Case{"hell gate", "  hydraulic current station, HELLGATE.CUR"},
                        Case{"#787", "  tide station, harmonics-dwf-20191229-free.tcd #787", true},
                        Case{"Port Townsend (Point",
                             "  tide station, harmonics-dwf-20191229-free.tcd #777", true}}) {
    if (c.needs_database && !database) continue;
    ScratchDirectory scratch;
    copy_example_stations();
    const ProgramRun run = veltide({"--from", "2027-01-05", c.name});
    EXPECT_EQ(run.status, 0) << c.name << run.err;
    const auto lines = output_lines(run.out);
    // This must be an ASSERT, since lines[1] is read next. A failure here ends the whole test, so
    // the remaining names are not tried.
    ASSERT_GT(lines.size(), 8u) << c.name;
    EXPECT_EQ(lines[1], c.origin) << c.name;
  }
}

// A station typed in velcon has no facts: nothing says which standard time its constants
// refer to. Its times are that standard time, labelled so and written without an offset;
// UTC, another zone, iCalendar and the sky are refused with one line naming
// --standard-offset, which then makes every clock right: the same instants as the file
// with its facts.
TEST(VeltideProgram, AFileWithoutFactsIsInLocalStandardTimeAndSaysSo) {
  ScratchDirectory scratch;
  copy_example_stations();
  // The station as velcon would have typed it: its 41 lines only.
  const std::string with = read_file_bytes("SEATTLE.TID");
  write_file_bytes("TYPED.TID",
                   station_file_contents(parse_station_file(with, 0), StationLayout::harmonic));
  const ProgramRun run = veltide({"--from", "2027-07-01", "TYPED"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("note: the station does not say which standard time its constants "
                         "refer to"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Times: local standard time of the station's constants (its offset "
                         "from UTC is not known)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" LST "), std::string::npos) << run.out;
  // The fields of a CSV record.
  const auto fields = [](const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) {
        out.emplace_back();
      } else if (c != '\r') {
        out.back() += c;
      }
    }
    return out;
  };
  // The same predictions as the file with its facts shown in local standard time: the clock
  // digits, with no offset, and the events and values.
  const ProgramRun lst =
      veltide({"--from", "2027-07-01", "--zone", "lst", "--format", "csv", "SEATTLE"});
  const ProgramRun typed = veltide({"--from", "2027-07-01", "--format", "csv", "TYPED"});
  const auto want = output_lines(lst.out), got = output_lines(typed.out);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(got.size(), 3u);
  for (std::size_t i = 1; i < got.size(); ++i) {
    const auto g = fields(got[i]), w = fields(want[i]);
    EXPECT_EQ(g[0] + "-08:00", w[0]);
    for (std::size_t f = 1; f <= 4; ++f) EXPECT_EQ(g[f], w[f]) << f;
  }

  // Whatever needs instants of UTC is refused, in one line naming the option.
  for (const std::vector<std::string>& refused : {std::vector<std::string>{"--zone", "utc"},
                                                  {"--zone", "America/New_York"},
                                                  {"--format", "ics"},
                                                  {"--sun-moon"},
                                                  {"--daylight", "--above", "5"}}) {
    std::vector<std::string> args = refused;
    args.push_back("TYPED");
    const ProgramRun r = veltide(args);
    SCOPED_TRACE(refused.front() + " " + refused.back());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("does not say which standard time its constants refer to"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--standard-offset -5"), std::string::npos) << r.err;
  }

  // With --standard-offset the clocks are right: UTC, the zone and iCalendar give the file
  // with facts' instants.
  for (const std::vector<std::string>& clock :
       {std::vector<std::string>{"--zone", "utc", "--format", "csv"},
        {"--zone", "America/Los_Angeles", "--format", "csv"},
        {"--zone", "lst", "--format", "csv"},
        {"--format", "ics"}}) {
    SCOPED_TRACE(clock[1]);
    std::vector<std::string> base = {"--from", "2027-07-01"};
    base.insert(base.end(), clock.begin(), clock.end());
    std::vector<std::string> typed_args = base;
    typed_args.insert(typed_args.end(), {"--standard-offset", "-8", "TYPED"});
    base.push_back("SEATTLE");
    const ProgramRun a = veltide(typed_args), b = veltide(base);
    ASSERT_EQ(a.status, 0) << a.err;
    // The instants: the CSV records' times, the iCalendar events' starts.
    const auto instants = [&](const std::string& out) {
      std::vector<std::string> found;
      const auto lines = output_lines(out);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        if (clock[1] != "ics") {
          found.push_back(fields(lines[i])[0]);
        } else if (lines[i].starts_with("DTSTART")) {
          found.push_back(lines[i]);
        }
      }
      return found;
    };
    EXPECT_EQ(instants(a.out), instants(b.out));
    EXPECT_GE(instants(a.out).size(), 3u);
  }
  // A station that knows its standard time is not given another.
  const ProgramRun other = veltide({"--standard-offset", "-5", "SEATTLE"});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("UTC-08:00"), std::string::npos) << other.err;
  EXPECT_EQ(veltide({"--standard-offset", "-8", "SEATTLE"}).status, 0);
  EXPECT_EQ(veltide({"--standard-offset", "15", "TYPED"}).status, 2);
}

// "2027-01-03T06:41-05:00" or "20270103T114100Z" as UTC minutes since 1970.
long utc_minutes(const std::string& text) {
  std::tm tm{};
  long offset_minutes = 0;
  if (text.size() >= 16 && text[8] == 'T') {  // iCalendar, UTC
    std::istringstream(text) >> std::get_time(&tm, "%Y%m%dT%H%M");
  } else {
    std::istringstream(text) >> std::get_time(&tm, "%Y-%m-%dT%H:%M");
    const std::string zone = text.substr(16);
    if (zone.size() == 6)
      offset_minutes = (zone[0] == '-' ? -1 : 1) *
                       (std::stol(zone.substr(1, 2)) * 60 + std::stol(zone.substr(4, 2)));
  }
  return static_cast<long>(timegm(&tm) / 60) - offset_minutes;
}

// A station derived in velcon from BOSTON.TID (whose file knows America/New_York), every
// high and low an hour after Boston's and as high: veltide's CSV and iCalendar times are
// Boston's moved by the hour, in Eastern time and in UTC, with no note of a missing zone.
TEST(VeltideProgram, AStationDerivedInVelconKeepsItsReferencesClock) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun stored = run_program_headless({VELCON_BINARY},
                                                 "Boston an hour later\rSUBBOS\rE\rD\rBOSTON.TID\r"
                                                 "+1:00\r+1:00\rN\r0\r0\rN\r");
  ASSERT_EQ(stored.status, 0) << stored.err << stored.out;
  const std::vector<std::string> days = {"--from", "2027-01-03", "--days", "3"};
  const auto run = [&](std::vector<std::string> more, const std::string& station) {
    more.insert(more.begin(), days.begin(), days.end());
    more.push_back(station);
    const ProgramRun r = veltide(more);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string text = run({}, "SUBBOS");
  EXPECT_EQ(text.find("note:"), std::string::npos) << text;
  EXPECT_NE(text.find("Times: America/New_York\n"), std::string::npos) << text;
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{"--format", "csv"}, {"--format", "csv", "--zone", "utc"}}) {
    SCOPED_TRACE(format.back());
    const auto sub = output_lines(run(format, "SUBBOS"));
    const auto boston = output_lines(run(format, "BOSTON"));
    // The first lows and highs of the derived station's days are Boston's of an hour before;
    // Boston's last event moves past the interval's end and the first may come in.
    std::size_t matched = 0;
    for (std::size_t i = 1; i < sub.size(); ++i) {
      const std::string time = sub[i].substr(0, sub[i].find(','));
      const std::string event = sub[i].substr(sub[i].find(',', time.size() + 1) + 1, 4);
      for (std::size_t j = 1; j < boston.size(); ++j) {
        const std::string b_time = boston[j].substr(0, boston[j].find(','));
        if (std::labs(utc_minutes(time) - (utc_minutes(b_time) + 60)) <= 1) {
          EXPECT_EQ(time.substr(16), b_time.substr(16)) << "the same clock's offset";
          EXPECT_NE(boston[j].find(event), std::string::npos) << sub[i] << "\n" << boston[j];
          ++matched;
        }
      }
    }
    EXPECT_GE(matched + 2, sub.size() - 1) << "each event is Boston's an hour later";
    EXPECT_GE(matched, 10u);
  }
  const auto dtstarts = [&](const std::string& station) {
    std::vector<long> found;
    for (const std::string& line : output_lines(run({"--format", "ics"}, station)))
      if (line.starts_with("DTSTART:")) found.push_back(utc_minutes(line.substr(8)));
    return found;
  };
  const std::vector<long> sub = dtstarts("SUBBOS"), boston = dtstarts("BOSTON");
  ASSERT_GE(sub.size(), 10u);
  std::size_t matched = 0;
  for (long t : sub)
    for (long b : boston) matched += std::labs(t - (b + 60)) <= 1;
  EXPECT_GE(matched + 2, sub.size());
}

TEST(VeltideProgram, StationFilesThatCannotBePredictedFromAreStatus1) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  ScratchDirectory scratch;
  copy_example_stations();
  const std::string seattle = read_file_bytes("SEATTLE.TID");
  // Each amplitude alone is a finite double, below the limit of about 1.8e308; only adding the
  // two, 2e308, overflows.
  StationConstants huge = parse_station_file(seattle, 0);
  huge.amplitude[0] = 1e308;  // with S2 beside it the sum passes the largest double
  huge.amplitude[1] = 1e308;
  // The cuts reach different failures: 100 bytes is under the 144-byte minimum, while 400 passes
  // it and then ends early. All are status 1, not 2, because the command line itself is good.
  for (const Case& c : {Case{"shorter than 144 bytes", seattle.substr(0, 100)},
                        Case{"ending before its items", seattle.substr(0, 400)},
                        Case{"values beyond a double's range",
                             station_file_contents(huge, StationLayout::derived)}}) {
    write_file_bytes("BAD.TID", c.bytes);
    write_file_bytes("out.txt", "kept");
    const ProgramRun run = veltide({"-o", "out.txt", "--from", "2027-01-05", "BAD"});
    EXPECT_EQ(run.status, 1) << c.why << run.err;
    EXPECT_EQ(output_lines(run.err).size(), 1u) << c.why << run.err;
    EXPECT_TRUE(run.err.starts_with("veltide: ")) << c.why << run.err;
    EXPECT_EQ(read_file_bytes("out.txt"), "kept") << c.why;
  }
}

TEST(VeltideProgram, OutputFileIsWrittenWhole) {
  ScratchDirectory scratch;
  copy_example_stations();
  write_file_bytes("week.csv", "old");
  const ProgramRun run = veltide(
      {"--from", "2027-01-05", "--days", "7", "--format", "csv", "-o", "week.csv", "SEATTLE"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The expected bytes are what the same command prints without -o, so the two runs must give
  // identical output and none of the old content may remain.
  EXPECT_EQ(read_file_bytes("week.csv"),
            veltide({"--from", "2027-01-05", "--days", "7", "--format", "csv", "SEATTLE"}).out);
  // A directory that does not exist: status 1, nothing left behind.
  const ProgramRun missing = veltide({"-o", "no/such/dir/x.csv", "SEATTLE"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(output_lines(missing.err).size(), 1u) << missing.err;
}

TEST(VeltideFormats, CsvReadByPythonsCsvModule) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun run = veltide(
      {"--from", "2027-03-13", "--days", "3", "--format", "csv", "-o", "t.csv", "SANDIEGO"});
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramRun check = python(R"(
import csv, sys
from datetime import datetime
rows = list(csv.reader(open(sys.argv[1], newline='')))
assert rows[0] == ['time', 'zone', 'event', 'value', 'direction', 'unit', 'datum', 'station',
                   'credit'], rows[0]
offsets = set()
last = None
for r in rows[1:]:
    assert len(r) == 9, r
    t = datetime.fromisoformat(r[0])
    assert last is None or t > last, r
    last = t
    offsets.add((r[1], t.utcoffset().total_seconds()))
    assert r[2] in ('flood', 'ebb', 'slack', 'min flood', 'min ebb'), r
    float(r[3])
    # The directions XTide gives the station: flood 355, ebb 175 degrees true.
    assert r[4] == {'slack': ''}.get(r[2], '355' if float(r[3]) > 0 else '175'), r
    assert r[5] == 'kn' and r[6] == '' and r[7] == 'San Diego Bay entrance, California Current', r
    # The credit NOAA asks for, from the station's xtide-data record: NOS and its terms.
    assert r[8].startswith('Harmonic constants: NOS ') and r[8].endswith('; Public domain'), r
assert offsets == {('PST', -28800.0), ('PDT', -25200.0)}, offsets
print(len(rows) - 1)
)",
                                  "t.csv");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_GT(std::stoi(check.out), 20);
}

TEST(VeltideFormats, JsonReadByAJsonParserAgainstItsDocumentedFields) {
  ScratchDirectory scratch;
  copy_example_stations();
  ASSERT_EQ(veltide({"--from", "2027-01-05", "--format", "json", "-o", "e.json", "SEATTLE"}).status,
            0);
  // With neither --to nor --days the interval is one day, and its end is left out: a 6h step gives
  // 00:00, 06:00, 12:00 and 18:00, not the next midnight.
  ASSERT_EQ(veltide({"--from", "2027-01-05", "--step", "6h", "--units", "metres", "--format",
                     "json", "-o", "v.json", "SEATTLE"})
                .status,
            0);
  ASSERT_EQ(
      veltide({"--at", "2027-01-05T14:30", "--format", "json", "-o", "a.json", "SEATTLE"}).status,
      0);
  // The key set is compared for equality, so adding a top-level field to the events report fails
  // this test until the list here is extended.
  const ProgramRun check = python(R"(
import json
from datetime import datetime
e = json.load(open('e.json'))
assert set(e) == {'station', 'datum', 'units', 'zone', 'events'}, e.keys()
s = e['station']
assert s['name'] == 'Seattle, Puget Sound, Washington' and s['kind'] == 'tide', s
assert abs(s['latitude'] - 47.60264) < 1e-6 and s['reference'] is None, s
assert e['datum'] == 'Mean Lower Low Water' and e['units'] == 'feet', e
assert e['zone'] == 'America/Los_Angeles'
assert [x['kind'] for x in e['events']] == ['high', 'low', 'high', 'low'], e['events']
for x in e['events']:
    assert datetime.fromisoformat(x['time']).utcoffset().total_seconds() == -28800
    assert x['abbreviation'] == 'PST' and isinstance(x['value'], float)
v = json.load(open('v.json'))
assert v['units'] == 'metres' and len(v['values']) == 4, v
assert [x['time'][11:16] for x in v['values']] == ['00:00', '06:00', '12:00', '18:00']
a = json.load(open('a.json'))
assert len(a['values']) == 1 and 'rate' in a['values'][0], a
print('ok')
)");
  EXPECT_EQ(check.status, 0) << check.err;
  // The script prints ok after its last assert, so this also shows that it ran to the end.
  EXPECT_EQ(check.out, "ok\n");
}

// The default, the published method: the output says the method and how many constituents
// (the source's from the facts, or the 37 of a file without them), and JSON gives each
// event's instant in UTC to the second beside its minute.
TEST(VeltideFormats, TheDefaultSaysItsMethodAndGivesEachEventToTheSecond) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun text = veltide_published({"--from", "2027-01-05", "SEATTLE"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("\n  method: each UTC year's node factors and equilibrium arguments, 32 "
                          "constituents of the source\n"),
            std::string::npos)
      << text.out;
  // The same file without its CONSTITUENTS line predicts from its 37 (32 of them not 0).
  std::string bytes = read_file_bytes("SEATTLE.TID");
  const std::size_t line = bytes.find("CONSTITUENTS ");
  ASSERT_NE(line, std::string::npos);
  bytes.erase(line, bytes.find('\n', line) + 1 - line);
  write_file_bytes("SEATTLE.TID", bytes);
  const ProgramRun own = veltide_published({"--from", "2027-01-05", "SEATTLE"});
  EXPECT_NE(own.out.find("constituents of the data file\n"), std::string::npos) << own.out;
  ASSERT_EQ(
      veltide_published({"--from", "2027-01-05", "--format", "json", "-o", "e.json", "SEATTLE"})
          .status,
      0);
  const ProgramRun check = python(R"(
import json
from datetime import datetime, timezone
e = json.load(open('e.json'))
assert e['method'].startswith("each UTC year's") and e['constituents'] == 32, e
assert len(e['events']) == 4, e['events']
for x in e['events']:
    minute = datetime.fromisoformat(x['time'])
    second = datetime.strptime(x['utc_second'], '%Y-%m-%dT%H:%M:%SZ').replace(tzinfo=timezone.utc)
    assert abs((second - minute).total_seconds()) <= 30, x
print('ok')
)");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "ok\n");
}

TEST(VeltideFormats, IcalendarReadByTheIcalendarPackage) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun run = veltide(
      {"--from", "2027-01-01", "--days", "31", "--format", "ics", "-o", "t.ics", "SEATTLE"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same interval as CSV supplies the expected number of events.
  const ProgramRun csv =
      veltide({"--from", "2027-01-01", "--days", "31", "--format", "csv", "SEATTLE"});
  // The file is read as bytes because the limit of 75 counts octets, not characters. Start times
  // must be in UTC, and the set of UIDs shrinks below the event count if one repeats.
  const ProgramRun check = python(R"(
import sys
from datetime import datetime, timezone
import icalendar
raw = open('t.ics', 'rb').read()
assert all(len(l) <= 75 for l in raw.split(b'\r\n')), 'a line longer than 75 octets'
cal = icalendar.Calendar.from_ical(raw)
assert cal['VERSION'] == '2.0' and 'PRODID' in cal
events = list(cal.walk('VEVENT'))
uids = set()
for ev in events:
    start = ev.decoded('DTSTART')
    assert start.tzinfo is not None and start.utcoffset().total_seconds() == 0, start
    assert str(ev['LOCATION']) == 'Seattle, Puget Sound, Washington', ev['LOCATION']
    assert str(ev['SUMMARY']).split()[0] in ('High', 'Low'), ev['SUMMARY']
    uids.add(str(ev['UID']))
    assert 'DTSTAMP' in ev
assert len(uids) == len(events), 'UIDs repeat'
print(len(events))
)");
  ASSERT_EQ(check.status, 0) << check.err;
  // The CSV's header line is taken off, leaving one calendar event for each row.
  EXPECT_EQ(std::stoul(check.out), output_lines(csv.out).size() - 1);
}

}  // namespace

namespace {

// An iCalendar text with its folded lines joined again (RFC 5545 3.1).
std::string unfolded(std::string text) {
  for (std::size_t at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at))
    text.erase(at, 3);
  return text;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The credit a station's source asks for, in every output: a NOAA station of xtide-data
// (NOS and "Public domain"), a station of the world tide database under CC BY-NC ("not for
// commercial use" in each), and a station typed in velcon, whose source asks for nothing.
TEST(VeltideFormats, TheCreditTheSourceAsksForIsInEveryOutput) {
  ScratchDirectory scratch;
  copy_example_stations();
  const std::string seattle = read_file_bytes("SEATTLE.TID");
  const std::string lines_41 = seattle.substr(0, seattle.find("NAME "));
  write_file_bytes(
      "NCPORT.TID",
      lines_41 +
          "NAME Port of the test\r\nZONE America/Los_Angeles\r\nPOSITION 47.60264 -122.33931\r\n"
          "STANDARD_OFFSET -8\r\nDATUM Lowest Astronomical Tide\r\n"
          "SOURCE @neaps/tide-database 0.10.20260924\r\nSOURCE_ID ticon:test-port\r\n"
          "LICENCE cc-by-nc-4.0, not for commercial use "
          "(https://creativecommons.org/licenses/by-nc/4.0/)\r\n"
          "ATTRIBUTION Neaps tide database: TICON-4 (Hart-Davis et al.)\r\n\x1A");
  write_file_bytes("TYPED.TID", lines_41 + "\x1A");
  const struct {
    const char* station;
    std::string credit;  // the one line; empty for none
    bool not_commercial;
  } cases[] = {
      {"SEATTLE",
       "Harmonic constants: NOS 9447130 (CO-OPS Metadata API), from "
       "harmonics-dwf-20191229-free.tcd; Public domain",
       false},
      {"NCPORT",
       "Neaps tide database: TICON-4 (Hart-Davis et al.); cc-by-nc-4.0, not for commercial use "
       "(https://creativecommons.org/licenses/by-nc/4.0/)",
       true},
      {"TYPED", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.station);
    const bool typed = c.credit.empty();
    const auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {"--from", "2027-01-05", "--days", "2"});
      if (typed) args.insert(args.end(), {"--standard-offset", "-8"});
      args.push_back(c.station);
      const ProgramRun r = veltide(args);
      EXPECT_EQ(r.status, 0) << r.err;
      return r.out;
    };
    // Text: the closing line.
    const std::string text = run({});
    if (typed) {
      EXPECT_EQ(text.find("Credit"), std::string::npos) << text;
    } else {
      EXPECT_TRUE(text.ends_with("\nCredit: " + c.credit + "\n")) << text;
    }
    // CSV: the last column of every record.
    const std::vector<std::string> csv = output_lines(run({"--format", "csv"}));
    ASSERT_GT(csv.size(), 3u);
    EXPECT_TRUE(csv[0].ends_with(",credit\r")) << csv[0];
    for (std::size_t i = 1; i < csv.size(); ++i)
      EXPECT_TRUE(csv[i].ends_with(typed ? ",\r" : ",\"" + c.credit + "\"\r")) << csv[i];
    // JSON: the station's credit fields.
    write_file_bytes("r.json", run({"--format", "json"}));
    const ProgramRun json = python(
        "import json, sys\n"
        "c = json.load(open(sys.argv[1]))['station']['credit']\n"
        "print('none' if c is None else '%s|%s|%s' % (c['text'], "
        "c['not_for_commercial_use'], bool(c['licence'])))\n",
        "r.json");
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, typed ? "none\n"
                              : c.credit + "|" + (c.not_commercial ? "True" : "False") + "|True\n");
    // iCalendar: the calendar's DESCRIPTION and every event's.
    const std::string ics = unfolded(run({"--format", "ics"}));
    const std::size_t events = count_of(ics, "BEGIN:VEVENT");
    EXPECT_GT(events, 3u);
    if (!typed) {
      const std::string escaped = [&] {
        std::string e;
        for (char ch : c.credit)
          e += (ch == ',' || ch == ';') ? std::string("\\") + ch : std::string(1, ch);
        return e;
      }();
      EXPECT_NE(ics.find("CALSCALE:GREGORIAN\r\nX-WR-CALNAME:"), std::string::npos);
      EXPECT_NE(ics.find("\r\nDESCRIPTION:Credit: " + escaped + "\r\n"), std::string::npos) << ics;
      EXPECT_EQ(count_of(ics, "Credit: " + escaped), events + 2)
          << "the calendar's two and each event's";
      if (c.not_commercial) {
        EXPECT_EQ(count_of(ics, "not for commercial use"), events + 2);
      }
    }
    // The graph and the calendar page.
    run({"--svg", "g.svg", "--html", "c.html"});
    const std::string svg = read_file_bytes("g.svg"), html = read_file_bytes("c.html");
    if (typed) {
      EXPECT_EQ(svg.find("Credit"), std::string::npos);
      EXPECT_EQ(html.find("Credit"), std::string::npos);
    } else {
      // The SVG's and the page's text escape only <, > and &.
      EXPECT_NE(svg.find(">Credit: " + c.credit + "</text>"), std::string::npos) << svg;
      EXPECT_NE(html.find("<p class=\"credit\">Credit: " + c.credit + "</p>"), std::string::npos);
    }
  }
}

// The iCalendar UIDs: the event's UTC minute, its kind and the station's name, never a
// leading "-" (a source such as "@neaps/tide-database") and never the database's version
// (the date in xtide-data's file name), so that a newer database gives the same UIDs. The
// text heading says "Heights in feet above ...", and a datum's level lies above or below the
// stored datum.
TEST(VeltideFormats, UidsAndHeadingWordsSayWhatTheyMean) {
  ScratchDirectory scratch;
  copy_example_stations();
  const std::string seattle = read_file_bytes("SEATTLE.TID");
  write_file_bytes("NCPORT.TID", seattle.substr(0, seattle.find("SOURCE ")) +
                                     "SOURCE @neaps/tide-database 0.10.20260924\r\n"
                                     "SOURCE_ID ticon:test-port\r\n\x1A");
  for (const char* station : {"SEATTLE", "NCPORT"}) {
    SCOPED_TRACE(station);
    const ProgramRun ics = veltide({"--from", "2027-01-05", "--format", "ics", station});
    ASSERT_EQ(ics.status, 0) << ics.err;
    std::size_t uids = 0;
    for (const std::string& line : output_lines(unfolded(ics.out))) {
      if (!line.starts_with("UID:")) continue;
      ++uids;
      const std::string uid = line.substr(4, line.size() - 5);  // without the CR
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(uid[0]))) << uid;
      EXPECT_TRUE(uid.ends_with("-seattle-puget-sound-washington@veltide")) << uid;
      EXPECT_EQ(uid.find("20191229"), std::string::npos) << uid;
      EXPECT_EQ(uid.find("20260924"), std::string::npos) << uid;
    }
    EXPECT_GE(uids, 3u);
  }
  const ProgramRun heights =
      veltide({"--from", "2027-01-05", "--step", "1h", "--units", "metres", "SEATTLE"});
  ASSERT_EQ(heights.status, 0) << heights.err;
  EXPECT_EQ(output_lines(heights.out)[2], "Heights in metres above Mean Lower Low Water");
  const ProgramRun msl = veltide(
      {"--from", "2027-01-05", "--step", "1h", "--units", "metres", "--datum", "msl", "SEATTLE"});
  ASSERT_EQ(msl.status, 0) << msl.err;
  const std::string line = output_lines(msl.out)[2];
  EXPECT_TRUE(
      line.starts_with("Heights in metres above mean sea level computed from the "
                       "constants, "))
      << line;
  EXPECT_TRUE(line.ends_with(" m above Mean Lower Low Water")) << line;
}
