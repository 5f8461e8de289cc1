// Tests of the station facts: the lines after line 41 byte for byte, their round trip, the
// tolerant reader, and that velmar's and velcon's reads of a file are the same with them.
#include "stationfiles/station_facts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/failure.h"
#include "stationfiles/station_items.h"
#include "support/test_support.h"

namespace {

std::string fixture(const char* name) {
  return read_file_bytes(fixture_path(std::string("stationfiles/") + name));
}

// A file's text with `lines` (each ending CR LF) put between line 41 and the 0x1A.
std::string with_lines(const std::string& file, const std::string& lines) {
  // The first marker is taken, so the lines land where a reader that stops at the marker still
  // sees them. The file must hold one: with none, find gives npos and the last substr throws
  // std::out_of_range.
  const std::size_t marker = file.find(end_of_file_marker);
  return file.substr(0, marker) + lines + file.substr(marker);
}

// A record built to strain the writer and the reader. 3.0000000000000004 is the next double above
// 3, so it survives only if levels are written with enough digits to read back exactly. The datums
// are listed out of name order, and flood_begins_minutes stays unset so that one half of a pair is
// missing.
StationFacts subordinate_facts() {
  StationFacts f;
  f.name = "Bahía Blanca \\ Ingeniero White, \"Puerto\"";  // UTF-8, backslash and quotes
  f.zone = "America/Argentina/Buenos_Aires";
  f.latitude_deg = -38.7833;
  f.longitude_deg = -62.2667;
  f.standard_offset_hours = -3;
  f.datum = "Mean Lower Low Water";
  f.datums = {{"MSL", 1.25}, {"HAT", 3.0000000000000004}, {"MLLW", 0}, {"LAT", -0.5}};
  f.source = "harmonics-dwf-20191229-free.tcd";
  f.source_id = "#3120";
  f.licence = "Public domain";
  f.attribution = "Harmonic constants: NOS 1234567 (CO-OPS Metadata API)";
  // emplace makes the optional's value and returns a reference into it, so what is set through d
  // is set in f itself.
  PublishedDifferences& d = f.differences.emplace();
  d.high_time_minutes = 35;
  d.low_time_minutes = -12.5;
  d.high_ratio = 1.05;
  d.low_ratio = 0.98;
  d.high_difference = 0.3;
  d.low_difference = -0.1;
  d.ebb_begins_minutes = 7;
  d.reference_id = "#311";
  d.reference_name = "Puerto Belgrano";
  return f;
}

// Compares field by field, so a failure names the field that differs. The numbers are compared
// with EXPECT_EQ and no tolerance: a round trip that loses the last digit of a double fails here.
void expect_same_facts(const StationFacts& want, const StationFacts& got) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.zone, want.zone);
  EXPECT_EQ(got.latitude_deg, want.latitude_deg);
  EXPECT_EQ(got.longitude_deg, want.longitude_deg);
  EXPECT_EQ(got.standard_offset_hours, want.standard_offset_hours);
  EXPECT_EQ(got.datum, want.datum);
  EXPECT_EQ(got.datums, want.datums);
  EXPECT_EQ(got.source, want.source);
  EXPECT_EQ(got.source_id, want.source_id);
  EXPECT_EQ(got.licence, want.licence);
  EXPECT_EQ(got.attribution, want.attribution);
  // An ASSERT, because got.differences is dereferenced below and must not be empty there. It
  // leaves this helper alone; the calling test goes on.
  ASSERT_EQ(got.differences.has_value(), want.differences.has_value());
  if (!want.differences) return;
  const PublishedDifferences &w = *want.differences, &g = *got.differences;
  EXPECT_EQ(g.high_time_minutes, w.high_time_minutes);
  EXPECT_EQ(g.low_time_minutes, w.low_time_minutes);
  EXPECT_EQ(g.high_ratio, w.high_ratio);
  EXPECT_EQ(g.low_ratio, w.low_ratio);
  EXPECT_EQ(g.high_difference, w.high_difference);
  EXPECT_EQ(g.low_difference, w.low_difference);
  // Unset in subordinate_facts, so this also checks that a missing value comes back missing and
  // not as zero.
  EXPECT_EQ(g.flood_begins_minutes, w.flood_begins_minutes);
  EXPECT_EQ(g.ebb_begins_minutes, w.ebb_begins_minutes);
  EXPECT_EQ(g.reference_id, w.reference_id);
  EXPECT_EQ(g.reference_name, w.reference_name);
}

TEST(StationFacts, LinesAreKeyAndPlainAsciiValueInTheirOrder) {
  // The í of Bahía is the two bytes C3 AD in UTF-8, so it becomes two escapes, and the backslash
  // becomes \x5C so that it can't be taken for the start of one. Datums come out sorted by name,
  // since they are held in a map. Paired differences stand high before low and flood before ebb,
  // with "-" for an unset half: no flood value and an ebb of 7 give "- 7".
  const std::vector<std::string> want = {
      "NAME Bah\\xC3\\xADa Blanca \\x5C Ingeniero White, \"Puerto\"",
      "ZONE America/Argentina/Buenos_Aires",
      "POSITION -38.7833 -62.2667",
      "STANDARD_OFFSET -3",
      "DATUM Mean Lower Low Water",
      "DATUMS HAT=3.0000000000000004 LAT=-0.5 MLLW=0 MSL=1.25",
      "SOURCE harmonics-dwf-20191229-free.tcd",
      "SOURCE_ID #3120",
      "LICENCE Public domain",
      "ATTRIBUTION Harmonic constants: NOS 1234567 (CO-OPS Metadata API)",
      "REFERENCE_ID #311",
      "REFERENCE_NAME Puerto Belgrano",
      "TIME_DIFFERENCES 35 -12.5",
      "HEIGHT_RATIOS 1.05 0.98",
      "HEIGHT_DIFFERENCES 0.3 -0.1",
      "SLACK_DIFFERENCES - 7",
  };
  EXPECT_EQ(station_fact_lines(subordinate_facts()), want);
  // An empty record writes nothing, and a reference station no differences.
  EXPECT_TRUE(station_fact_lines(StationFacts{}).empty());
}

TEST(StationFacts, FileWithFactsReadsBackTheFactsAndTheSameStationInEveryReader) {
  const StationConstants station = parse_station_file(fixture("hydraulic_layout_h.CUR"), 0);
  const std::string plain = station_file_contents(station, StationLayout::harmonic);
  const std::string with =
      station_file_contents_with_facts(station, StationLayout::harmonic, subordinate_facts());
  // The facts come after line 41 and before the one end marker.
  ASSERT_EQ(with.substr(0, plain.size() - 1), plain.substr(0, plain.size() - 1));
  EXPECT_EQ(with.back(), end_of_file_marker);
  // The first marker found is also the last byte, so there is exactly one and no fact line stands
  // behind it.
  EXPECT_EQ(with.find(end_of_file_marker), with.size() - 1);
  expect_same_facts(subordinate_facts(), read_station_facts(with));

  // velmar's load, velcon's reference read and the writer's bytes are unchanged by them.
  ScratchDirectory scratch;
  write_file_bytes("PLAIN.CUR", plain);
  write_file_bytes("FACTS.CUR", with);
  const LoadedStation loaded_plain = load_station_file("PLAIN.CUR", 0);
  const LoadedStation loaded_facts = load_station_file("FACTS.CUR", 0);
  ASSERT_EQ(loaded_facts.outcome, LoadOutcome::loaded);
  // The loaded stations are compared through the writer's output, which covers whatever it puts in
  // a file without a list of fields here.
  EXPECT_EQ(station_file_contents(loaded_facts.station, StationLayout::harmonic),
            station_file_contents(loaded_plain.station, StationLayout::harmonic));
  const StationConstants reference_plain = read_reference_station("PLAIN.CUR", 0);
  const StationConstants reference_facts = read_reference_station("FACTS.CUR", 0);
  EXPECT_EQ(reference_facts.amplitude, reference_plain.amplitude);
  EXPECT_EQ(reference_facts.minus_epoch, reference_plain.minus_epoch);
  EXPECT_EQ(reference_facts.z0, reference_plain.z0);
  expect_same_facts(subordinate_facts(),
                    read_station_facts(read_station_file_text("FACTS.CUR", 0)));
}

TEST(StationFacts, FilesWithoutFactsHaveNone) {
  struct Case {
    const char* why;
    std::string contents;
  };
  const std::string plain = fixture("hydraulic_layout_d.CUR");
  // The cases own their strings, and the list they stand in lives until the loop ends, so the
  // references stay valid.
  for (const Case& c : {
           Case{"a file as velcon writes it", plain},
           Case{"a file that ends before its items", plain.substr(0, 300)},
           Case{"fact lines after the end marker", plain + "ZONE Europe/Paris\r\n"},
           Case{"an empty file", ""},
       }) {
    const StationFacts facts = read_station_facts(c.contents);
    // Writing the facts back is a short way to check many fields at once, as an empty record gives
    // no lines. The differences are tested on their own as well, so a record created with nothing
    // in it would also fail.
    EXPECT_TRUE(station_fact_lines(facts).empty()) << c.why;
    EXPECT_FALSE(facts.differences) << c.why;
  }
}

TEST(StationFacts, ReaderPassesOverWhatIsNoFact) {
  struct Case {
    const char* why;
    std::string lines;
    std::string zone;  // what ZONE reads as
    bool position;     // whether POSITION reads
  };
  const std::string file = fixture("hydraulic_layout_h.CUR");
  const char* good = "ZONE Pacific/Auckland\r\nPOSITION -36.85 174.7667\r\n";
  for (const Case& c : {
           Case{"both facts", good, "Pacific/Auckland", true},
           Case{"LF line ends, blank lines, trailing blanks",
                "\nZONE Pacific/Auckland  \n\n  \nPOSITION -36.85 174.7667\n", "Pacific/Auckland",
                true},
           Case{"an unknown key and a line without a value",
                std::string("COLOUR blue\r\nZONE\r\n") + good, "Pacific/Auckland", true},
           Case{"a key in small letters", "zone Pacific/Auckland\r\n", "", false},
           Case{"a later line wins", std::string(good) + "ZONE Pacific/Chatham\r\n",
                "Pacific/Chatham", true},
           Case{"a position of one number", "POSITION -36.85\r\n", "", false},
           Case{"a position out of range", "POSITION -136.85 174.7\r\n", "", false},
           Case{"a position that is no number", "POSITION 36N 174E\r\n", "", false},
           Case{"an escape that is no escape", "ZONE A\\xZZ\\x4\r\n", "A\\xZZ\\x4", false},
       }) {
    // Latitude and longitude must be set together or not at all. For example, -136.85 is no
    // latitude, so the good longitude 174.7 beside it is dropped too. In the escape case neither
    // \xZZ nor \x4 has two hex digits, and the text is kept as it stands.
    const StationFacts facts = read_station_facts(with_lines(file, c.lines));
    EXPECT_EQ(facts.zone, c.zone) << c.why;
    EXPECT_EQ(facts.latitude_deg.has_value(), c.position) << c.why;
    EXPECT_EQ(facts.longitude_deg.has_value(), c.position) << c.why;
    // The value is read only where one is expected, as an empty optional must not be dereferenced.
    if (c.position) {
      EXPECT_EQ(*facts.latitude_deg, -36.85) << c.why;
    }
  }
  // A text after the units word on its own line is not a fact.
  std::string units_line = file;
  // 7 is the length of ENGLISH, so the text goes in right behind the word, on the same line. The
  // fixture must contain that word: npos + 7 wraps round to 6, and the text would land near the
  // start of the file without an error.
  units_line.insert(units_line.find("ENGLISH") + 7, " ZONE Europe/Rome");
  EXPECT_EQ(read_station_facts(units_line).zone, "");
}

TEST(StationFacts, DatumsAreNameEqualsLevelWordsAndABadWordIsPassedOver) {
  using Datums = std::map<std::string, double>;
  struct Case {
    const char* why;
    std::string lines;
    Datums want;
  };
  const std::string file = fixture("hydraulic_layout_h.CUR");
  for (const Case& c : {
           Case{"three datums", "DATUMS LAT=-0.5  HAT=3.1 MSL=1\r\n",
                Datums{{"LAT", -0.5}, {"HAT", 3.1}, {"MSL", 1}}},
           Case{"words that are no name=level pair",
                "DATUMS LAT=x =2 MSL HAT= MHW=1.5 GT=1.2.3 DTL=nan\r\n", Datums{{"MHW", 1.5}}},
           Case{"a later line wins whole", "DATUMS LAT=-1 HAT=2\r\nDATUMS MSL=0.5\r\n",
                Datums{{"MSL", 0.5}}},
           Case{"no value", "DATUMS\r\n", Datums{}},
       }) {
    // A bad word costs only itself: of the seven words in the second case MHW=1.5 is kept. 1.2.3
    // is refused for what follows the number and nan for not being a finite level. Two DATUMS
    // lines are not merged, so LAT and HAT of the first are gone.
    EXPECT_EQ(read_station_facts(with_lines(file, c.lines)).datums, c.want) << c.why;
  }
  // A name the line could not read back is not written.
  StationFacts facts;
  // A blank would split the name into two words, a second "=" would leave unclear where the name
  // ends, and an empty name gives "=3", a form the reader passes over. The good datum beside them
  // is still written.
  facts.datums = {{"MEAN SEA", 1}, {"A=B", 2}, {"", 3}, {"MSL", 0.25}};
  EXPECT_EQ(station_fact_lines(facts), std::vector<std::string>{"DATUMS MSL=0.25"});
}

// Every constituent on one line: written to 7 significant digits, read back whole, and a
// line with one word that is no NAME:AMPLITUDE:PHASE triple gives no set at all.
TEST(StationFacts, ConstituentsAreOneLineReadWhole) {
  StationFacts facts;
  // At 7 significant digits 3.5167891234 becomes 3.516789, 10.6000004 becomes 10.6 and 359.99999
  // rounds up to 360, so a written phase can be 360 itself. BAD NAME is left out because its blank
  // would break the line into other words.
  facts.constituents = {{"M2", 3.5167891234, 10.6000004},
                        {"M(KS)2", 0.002, 359.99999},
                        {"OQ2_KV", 1.25e-5, 0},
                        {"BAD NAME", 1, 1}};
  const std::vector<std::string> lines = station_fact_lines(facts);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "CONSTITUENTS M2:3.516789:10.6 M(KS)2:0.002:360 OQ2_KV:1.25e-05:0");
  const std::string file = fixture("hydraulic_layout_h.CUR");
  const StationFacts back = read_station_facts(with_lines(file, lines[0] + "\r\n"));
  ASSERT_EQ(back.constituents.size(), 3u);
  EXPECT_EQ(back.constituents[1].name, "M(KS)2");
  // The values expected back are the rounded ones of the line, not those first put in: this line,
  // unlike DATUMS, is not exact.
  EXPECT_DOUBLE_EQ(back.constituents[0].amplitude, 3.516789);
  EXPECT_DOUBLE_EQ(back.constituents[0].phase_deg, 10.6);
  // In turn: a word with no phase, an empty name, an amplitude that is no number, and a fourth
  // part. In the first two a good M2 stands before the bad word and is dropped with it.
  for (const char* bad : {"CONSTITUENTS M2:1.5:10 K1:0.5\r\n", "CONSTITUENTS M2:1.5:10 :1:2\r\n",
                          "CONSTITUENTS M2:x:10\r\n", "CONSTITUENTS M2:1:10:3\r\n"})
    EXPECT_TRUE(read_station_facts(with_lines(file, bad)).constituents.empty()) << bad;
  // The key read once, whole: a second line replaces the first.
  EXPECT_EQ(read_station_facts(with_lines(file, "CONSTITUENTS M2:1:2\r\nCONSTITUENTS S2:3:4\r\n"))
                .constituents.front()
                .name,
            "S2");
}

TEST(StationFacts, EveryByteOfATextSurvives) {
  std::string all;
  // The text holds CR, LF, the backslash and the 0x1A marker, which unescaped would end the line
  // or the file early. Zero is left out. The counter is an int because an unsigned char could
  // never reach 256 and the loop would not end.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string escaped = escaped_fact_value(all);
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, they fail the second.
  for (char c : escaped) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  EXPECT_EQ(unescaped_fact_value(escaped), all);
  StationFacts facts;
  facts.attribution = all;
  // The same text now goes through a whole file, in the derived layout this time, so the escapes
  // are tested together with the line splitting and the search for the end marker.
  const StationConstants station = parse_station_file(fixture("hydraulic_layout_h.CUR"), 0);
  EXPECT_EQ(
      read_station_facts(station_file_contents_with_facts(station, StationLayout::derived, facts))
          .attribution,
      all);
}

}  // namespace
