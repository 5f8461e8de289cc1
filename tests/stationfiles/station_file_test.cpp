// Tests of the station data file: both layouts byte for byte, the liberal reader, and
// the loads of velmar and velcon.
#include "stationfiles/station_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/failure.h"
#include "stationfiles/station_file_writer.h"
#include "stationfiles/station_items.h"
#include "support/test_support.h"

namespace {

// The station of the fixtures (tests/fixtures/stationfiles/make_fixtures.py writes them
// from the same values with its own formatting).
constexpr double fixture_amplitudes[constituent_count] = {
    1.234, 0.0004, 0.0006, 0.5,  12.5,  0,     0.017, 99.999, 3.2,   0.25,  2.002, 0.1,   0.09,
    1.5,   0.333,  4.444,  5.05, 0.006, 7.777, 8.8,   0.02,   0.3,   0.004, 9.999, 10.01, 0.65,
    0.07,  0.008,  1.1,    2.2,  0.123, 0.456, 0.789, 6.5,    0.001, 0.011, 0.042};
// The values stay within what the six columns of a minus-epoch can hold: 9999.9 and -999.9 just
// fit at one decimal, while seven characters such as -1187.3 would take the "%" form. From the
// tenth value on they run in steps of -7.3, so a pair read or written in the wrong place shows up
// as a wrong number.
constexpr double fixture_minus_epochs[constituent_count] = {
    -123.4, 0,      -0.04,  359.9,  -999.9, 9999.9, -45.5,  -360,   12.3, -7.3,
    -14.6,  -21.9,  -29.2,  -36.5,  -43.8,  -51.1,  -58.4,  -65.7,  -73,  -80.3,
    -87.6,  -94.9,  -102.2, -109.5, -116.8, -124.1, -131.4, -138.7, -146, -153.3,
    -160.6, -167.9, -175.2, -182.5, -189.8, -197.1, -204.4};
// The literal is split after each \xF8 because a hex escape takes in every hex digit that follows,
// so "\xF823" would be read as one escape. The pieces add up to 79 characters, quotes included.
// The commas inside the name make the quotes necessary, since a comma also separates items.
const std::string fixture_record =
    "\"PORT, INLET, NORTH                       41\xF8"
    "23.5'N 070\xF8"
    "45.1'W--(ABC.CUR     )\"";

// These are the values before any rounding. Use them when writing, and fixture_station_as_stored()
// when comparing what was read.
StationConstants fixture_station() {
  StationConstants s;
  s.flood_azimuth = 45;
  s.ebb_azimuth = 225;
  s.z0 = 2.345;
  s.station_kind = 2;
  for (int k = 0; k < constituent_count; ++k) {
    s.amplitude[k] = fixture_amplitudes[k];
    s.minus_epoch[k] = fixture_minus_epochs[k];
  }
  s.station_record = fixture_record;
  s.units_text = "ENGLISH";
  return s;
}

std::string fixture(const char* name) {
  return read_file_bytes(fixture_path(std::string("stationfiles/") + name));
}

// What the fixture station reads back as: the values at the files' precision
// (0.0004 is stored as 0.000 and 0.0006 as 0.001; -0.04 as -0.0).
StationConstants fixture_station_as_stored() {
  // Only the entries that the files' three and one decimals change are replaced. S2 is the second
  // constituent, 0.0004, and N2 the third, 0.0006 with -0.04. The file holds "-0.0" for the last,
  // which compares equal to the 0 set here.
  StationConstants s = fixture_station();
  s.amplitude[constituent::S2] = 0;
  s.amplitude[constituent::N2] = 0.001;
  s.minus_epoch[constituent::N2] = 0;
  return s;
}

// The numbers are compared exactly, without a tolerance. That works because a decimal read from
// the file must give the same double as the literal in the fixture. Constituents are numbered from
// 1 in the messages, as the pairs are in the file.
void expect_same_station(const StationConstants& got, const StationConstants& want,
                         const std::string& what) {
  EXPECT_EQ(got.flood_azimuth, want.flood_azimuth) << what;
  EXPECT_EQ(got.ebb_azimuth, want.ebb_azimuth) << what;
  EXPECT_EQ(got.z0, want.z0) << what;
  EXPECT_EQ(got.station_kind, want.station_kind) << what;
  for (int k = 0; k < constituent_count; ++k) {
    EXPECT_EQ(got.amplitude[k], want.amplitude[k]) << what << ", amplitude " << k + 1;
    EXPECT_EQ(got.minus_epoch[k], want.minus_epoch[k]) << what << ", minus-epoch " << k + 1;
  }
  EXPECT_EQ(got.station_record, want.station_record) << what;
  EXPECT_EQ(got.units_text, want.units_text) << what;
}

// Gives -1 when the contents parse without a failure, so a case that wrongly succeeds never
// matches an expected code. It also checks that the location handed to the parser comes back in
// the failure.
int failure_code_of(const std::string& contents) {
  try {
    parse_station_file(contents, 121);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.location, 121);
    return failure.code;
  }
  return -1;
}

// In the free-format cases the column before a number is its sign place. "-12.25" ends in column
// 6, so the next zone starts at column 15 and the 0 stands in column 16. " 123456789.0123" fills
// 15 columns and has already entered that zone, so the second number moves on to the zone at
// column 29 and its digit to column 30.
TEST(StationFileLines, LayoutsSpaceAndFormTheNumbers) {
  using L = StationLayout;
  struct {
    std::string got;
    const char* want;
  } cases[] = {
      // The examples: z0 2.345, kind 0, amplitude 1.234, minus-epoch -123.4, azimuths 45, 225.
      {station_line_azimuths(45, 225, L::harmonic), "  45.0     225.0    "},
      {station_line_azimuths(45, 225, L::derived), " 45            225 "},
      {station_line_z0_kind(2.345, 0, L::harmonic), " 2.345       0.0"},
      {station_line_z0_kind(2.345, 0, L::derived), " 2.345   0"},
      {station_line_constituent(1.234, -123.4, L::harmonic), " 1.234    -123.4"},
      {station_line_constituent(1.234, -123.4, L::derived), " 1.234   -123.4"},
      // Kind 2, and the amplitudes just below and above half a thousandth.
      {station_line_z0_kind(0, 2, L::harmonic), " 0.000       2.0"},
      {station_line_z0_kind(0, 2, L::derived), " 0.000   2"},
      {station_line_constituent(0.0004, 0, L::harmonic), " 0.000       0.0"},
      {station_line_constituent(0.0006, 0, L::derived), " 0.001      0.0"},
      // Free-format azimuths: the second starts at the next 14-column zone, at least one
      // blank after the first.
      {station_line_azimuths(-12.25, 0, L::derived), "-12.25         0 "},
      {station_line_azimuths(123456789.0123, 1, L::derived), " 123456789.0123              1 "},
      // Values too wide for their templates take the "%" form.
      {station_line_z0_kind(123.4, 0, L::harmonic), "%123.400       0.0"},
      {station_line_constituent(1.5, -1187.3, L::derived), " 1.500   %-1187.3"},
      {station_line_z0_kind(0, -1, L::derived), " 0.000   %-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// The expected files come from a separate formatter, so an error in the C++ formatting cannot hide
// by appearing on both sides.
TEST(StationFileContents, BothLayoutsMatchTheExpectedFilesByteForByte) {
  EXPECT_EQ(station_file_contents(fixture_station(), StationLayout::harmonic),
            fixture("hydraulic_layout_h.CUR"));
  EXPECT_EQ(station_file_contents(fixture_station(), StationLayout::derived),
            fixture("hydraulic_layout_d.CUR"));
  const std::vector<std::string> lines =
      station_file_lines(fixture_station(), StationLayout::derived);
  // One azimuth line, one z0 line, 37 pairs, the record and the units word make 41. The assertion
  // is fatal because the next checks index the last two lines.
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[39], fixture_record);
  EXPECT_EQ(lines[40], "ENGLISH");
}

TEST(WriteStationFile, StoresTheFileAndReplacesAnEarlierOne) {
  ScratchDirectory scratch;
  write_file_bytes("abc.cur", "an older station");
  // The directory already holds the name in lower case. The bytes must end up under that spelling,
  // with no second file beside it.
  write_station_file("ABC.CUR", fixture_station(), StationLayout::harmonic, 432);
  EXPECT_EQ(read_file_bytes("abc.cur"), fixture("hydraulic_layout_h.CUR"));
  EXPECT_FALSE(std::filesystem::exists("ABC.CUR"));  // the case-insensitive match was replaced
}

// velcon writes lines 1 and 2 as they are typed and the rest at the end: the same bytes as
// the whole file, in both layouts; until finished, the stored file is as it was.
TEST(StationFileWriter, StepwiseWritingGivesTheWholeFile) {
  const struct {
    StationLayout layout;
    const char* expected;
  } cases[] = {{StationLayout::harmonic, "hydraulic_layout_h.CUR"},
               {StationLayout::derived, "hydraulic_layout_d.CUR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScratchDirectory scratch;
    write_file_bytes("ABC.CUR", "an older station");
    const StationConstants station = fixture_station();
    {
      // Leaving the block destroys the writer without finish_station_file(), as when a user gives
      // up after the second line.
      StationFileWriter writer = begin_station_file("ABC.CUR", c.layout, 431, 432);
      write_azimuths_line(writer, station.flood_azimuth, station.ebb_azimuth);
      write_z0_kind_line(writer, station.z0, station.station_kind);
    }  // abandoned after line 2
    EXPECT_EQ(read_file_bytes("ABC.CUR"), "an older station");
    // Counts the directory entries. Exactly one means the abandoned writer left no partial file
    // next to the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
    // Starting again under the same name must work after an abandoned attempt. The calls have to
    // follow the order of the lines: azimuths, then z0 and kind, then the finish, which adds the
    // pairs, the record and the units.
    StationFileWriter writer = begin_station_file("ABC.CUR", c.layout, 431, 432);
    write_azimuths_line(writer, station.flood_azimuth, station.ebb_azimuth);
    write_z0_kind_line(writer, station.z0, station.station_kind);
    finish_station_file(writer, station);
    EXPECT_EQ(read_file_bytes("ABC.CUR"), fixture(c.expected));
  }
}

// The layouts differ only in spacing and number form, so a reader that goes by items and not by
// columns gets one and the same station from both.
TEST(ParseStationFile, BothLayoutsOfTheSameValuesReadBackTheSame) {
  const StationConstants want = fixture_station_as_stored();
  expect_same_station(parse_station_file(fixture("hydraulic_layout_h.CUR"), 1), want, "layout H");
  expect_same_station(parse_station_file(fixture("hydraulic_layout_d.CUR"), 1), want, "layout D");
}

// The search resumes after the inserted text, so a replacement that contains the searched text,
// such as "\r\n" by ",\r\n", is not replaced again without end. `from` must not be empty, because
// an empty string is found at every position.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(ParseStationFile, ReaderIsLiberal) {
  const std::string h = fixture("hydraulic_layout_h.CUR");
  const std::string d = fixture("hydraulic_layout_d.CUR");
  // The file is cut at the opening quote of the record. Replacing runs of blanks in the whole file
  // would also alter the blanks inside the record, and the comparison would fail for the wrong
  // reason. With commas, " 1.234    -123.4" becomes " 1.234,-123.4,".
  const std::string numbers_of_h = h.substr(0, h.find("\"PORT"));
  const std::string text_lines = h.substr(h.find("\"PORT"));
  struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"LF-only line ends", replace_all(h, "\r\n", "\n")},
      {"CR-only line ends", replace_all(d, "\r\n", "\r")},
      {"no end-of-file marker", h.substr(0, h.size() - 1)},
      {"filler after the marker", h + std::string(100, '\x1A') + "\"JUNK\"\r\n"},
      {"numbers separated by commas",
       replace_all(replace_all(numbers_of_h, "    ", ","), "\r\n", ",\r\n") + text_lines},
      {"two items on one line and tabs", replace_all(numbers_of_h, "\r\n", "\t") + text_lines},
      {"the record and the units on one line",
       numbers_of_h + fixture_record + ",ENGLISH  \r\n\x1A"},
  };
  for (const auto& c : cases)
    expect_same_station(parse_station_file(c.contents, 1), fixture_station_as_stored(), c.what);
}

// A leading "%" is skipped, and a D introduces an exponent just as an E does: 2.5D-2 is 0.025.
TEST(ParseStationFile, NumberFormsAreReadAsWritten) {
  struct {
    const char* item;
    double want;
  } cases[] = {
      {"%123.400", 123.4}, {"%-1187.3", -1187.3}, {"-.5", -0.5},     {"+7", 7},
      {"5.", 5},           {"1.5E+3", 1500},      {"2.5D-2", 0.025}, {"-0.0", 0},
  };
  for (const auto& c : cases) {
    // The item stands between a blank and a line end, so the reader has to skip the one and stop
    // at the other.
    const std::string line = std::string(" ") + c.item + "\r\n";
    ItemReader items{line};
    EXPECT_EQ(read_number_item(items, 1), c.want) << c.item;
  }
}

TEST(ParseStationFile, FileThatEndsEarlyOrHoldsNoNumberIsFailure62) {
  const std::string h = fixture("hydraulic_layout_h.CUR");
  const std::size_t units_line = h.find("ENGLISH");
  const std::size_t record_line = h.find("\"PORT");
  // 7.777 is the 19th amplitude, so the cut leaves 18 whole pairs.
  const std::string cut_in_pairs = h.substr(0, h.find(" 7.777"));
  struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"no units word", h.substr(0, units_line)},
      {"no record", h.substr(0, record_line)},
      {"no units word before the marker", h.substr(0, units_line) + "\x1A" + "ENGLISH\r\n"},
      {"fewer than 37 pairs", cut_in_pairs},
      {"empty", ""},
      {"a word where a number belongs", replace_all(h, "-123.4", "-12X.4")},
      {"a number beyond a double", replace_all(h, "-123.4", "1E999")},
      {"a quoted number", replace_all(h, " 1.234", "\"1.234\"")},
      {"a lone sign", replace_all(h, "-123.4", "- 123.4")},
  };
  // Malformed numbers and a file that runs out share one code. Text behind the marker counts as
  // absent, so a units word there does not help.
  for (const auto& c : cases)
    EXPECT_EQ(failure_code_of(c.contents), failure_code::input_past_end) << c.what;
}

TEST(LoadStationFile, OutcomesByNameAndLength) {
  ScratchDirectory scratch;
  const std::string h = fixture("hydraulic_layout_h.CUR");
  write_file_bytes("Bay.CUR", h);
  // 143 and 144 bytes lie on either side of the length limit: the shorter file is turned away by
  // an outcome, the longer one goes on to the parser.
  write_file_bytes("SHORT.TID", h.substr(0, 143));
  write_file_bytes("EARLY.TID", h.substr(0, 144));

  // A file that cannot be opened is reported as an outcome and not thrown, unlike in
  // read_reference_station() below.
  EXPECT_EQ(load_station_file("MISSING.TID", 121).outcome, LoadOutcome::cannot_open);
  EXPECT_EQ(load_station_file("", 121).outcome, LoadOutcome::cannot_open);
  EXPECT_EQ(load_station_file("x/Bay.CUR", 121).outcome, LoadOutcome::cannot_open);
  EXPECT_EQ(load_station_file("SHORT.TID", 121).outcome, LoadOutcome::too_short);
  EXPECT_EQ(read_file_bytes("SHORT.TID"), h.substr(0, 143));  // left untouched

  const LoadedStation loaded = load_station_file("BAY.CUR", 121);
  // Fatal, because the station is only worth comparing after a successful load.
  ASSERT_EQ(loaded.outcome, LoadOutcome::loaded);
  expect_same_station(loaded.station, fixture_station_as_stored(), "loaded by another case");

  try {
    // The first two lines take 22 and 18 bytes and each pair 18, so five pairs end at byte 130.
    // The remaining 14 bytes hold only part of the sixth pair.
    load_station_file("EARLY.TID", 121);  // 144 bytes pass the length test, then run out
    FAIL() << "a 144-byte file holds no whole station";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, failure_code::input_past_end);
    EXPECT_EQ(failure.location, 121);
  }
}

TEST(ReadReferenceStation, ReadsTheNumbersOfLines1To39Only) {
  ScratchDirectory scratch;
  const std::string d = fixture("hydraulic_layout_d.CUR");
  // The file ends before the record. Reading it without a failure shows that the record and the
  // units word are not needed here.
  const std::string numbers_only = d.substr(0, d.find("\"PORT"));
  write_file_bytes("REF.CUR", numbers_only);
  // 0.042 is the last amplitude, so this file lacks just the 37th pair.
  write_file_bytes("CUT.CUR", numbers_only.substr(0, numbers_only.rfind(" 0.042")));

  const StationConstants got = read_reference_station("ref.cur", 451);
  StationConstants want = fixture_station_as_stored();
  // The two text fields stay empty after a reference read, so they are cleared in the expected
  // station too.
  want.station_record.clear();
  want.units_text.clear();
  expect_same_station(got, want, "reference read");

  struct {
    const char* name;
    int want_code;
  } failures[] = {{"CUT.CUR", failure_code::input_past_end},
                  {"NONE.CUR", failure_code::file_not_found},
                  {"a/REF.CUR", failure_code::bad_file_number}};
  // A missing file and a name with a directory part give different codes here, though
  // load_station_file() reports both as cannot_open.
  for (const auto& c : failures) {
    try {
      read_reference_station(c.name, 451);
      // Not fatal, so the remaining names are still tried.
      ADD_FAILURE() << c.name << " read without failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, c.want_code) << c.name;
    }
  }
}

}  // namespace
