// The station as loaded: the kind read from its stored number, the unit words, the data file
// extension, and the load of a station data file by name with each of its outcomes.
#include "prediction/station_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/failure.h"
#include "support/test_support.h"

namespace {

// The order of the tests on the number matters: equal to 2 is hydraulic, otherwise above 0 is a
// current, equal to 0 is a tide, and whatever is left is invalid. NaN fails every comparison and
// so ends as invalid, while -0.0 compares equal to 0 and is a tide.
TEST(StationKind, ReadFromTheStoredNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double stored;
    StationKind want;
    bool current, hydraulic;
  };
  // The values next to the limits show that there is no tolerance: 2.0000001 is no longer
  // hydraulic and -1e-300 is already invalid.
  const Case cases[] = {
      {0, StationKind::tide, false, false},
      {-0.0, StationKind::tide, false, false},
      {1, StationKind::current, true, false},
      {2, StationKind::hydraulic, true, true},
      {0.5, StationKind::current, true, false},  // not 0 and above it: a current station
      {2.0000001, StationKind::current, true, false},
      {3, StationKind::current, true, false},
      {infinity, StationKind::current, true, false},
      {-1, StationKind::invalid, false, false},
      {-1e-300, StationKind::invalid, false, false},
      {nan, StationKind::invalid, false, false},
      {-infinity, StationKind::invalid, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(station_kind_of(c.stored), c.want);
    // A hydraulic station counts as a current too, so a caller that must tell the two apart has to
    // ask is_hydraulic as well.
    EXPECT_EQ(is_current(station_kind_of(c.stored)), c.current);
    EXPECT_EQ(is_hydraulic(station_kind_of(c.stored)), c.hydraulic);
  }
  // velcon names a file by its kind before asking whether it is hydraulic: only a tide
  // station is ".TID".
  EXPECT_EQ(data_file_extension(StationKind::tide), ".TID");
  EXPECT_EQ(data_file_extension(StationKind::current), ".CUR");
  EXPECT_EQ(data_file_extension(StationKind::hydraulic), ".CUR");
  // An invalid kind still gets an extension, so a name ending in ".CUR" does not prove that the
  // kind is valid.
  EXPECT_EQ(data_file_extension(StationKind::invalid), ".CUR");
}

// Only the first character decides, in either case. A leading space therefore makes " METRIC"
// English, as does an empty word, which has no first character to look at.
TEST(StationKind, UnitWordsByTheFirstLetterOfTheUnitsWord) {
  struct Case {
    std::string units_text;
    bool metric;
    std::string height, current;
  };
  const Case cases[] = {
      {"METRIC", true, "METERS", "METERS/SEC"},
      {"metric", true, "METERS", "METERS/SEC"},
      {"M", true, "METERS", "METERS/SEC"},
      {"ENGLISH", false, "FEET", "KNOTS"},
      {"", false, "FEET", "KNOTS"},
      {" METRIC", false, "FEET", "KNOTS"},
  };
  for (const Case& c : cases) {
    // The quotation marks keep the empty word and the leading space visible in a failure message.
    SCOPED_TRACE("\"" + c.units_text + "\"");
    EXPECT_EQ(is_metric_units(c.units_text), c.metric);
    const UnitWords words = unit_words_of(c.units_text);
    EXPECT_EQ(words.height_units, c.height);
    EXPECT_EQ(words.current_units, c.current);
  }
}

// A station file as velcon writes one (layout D), with the given kind number.
std::string station_file_text(double stored_kind) {
  // Fields not set here keep their defaults, which lets the load test check that S2 reads back as
  // 0.
  StationConstants file;
  file.flood_azimuth = 35;
  file.ebb_azimuth = 215;
  file.z0 = 1.25;
  file.station_kind = stored_kind;
  file.amplitude[constituent::M2] = 2.5;
  file.minus_epoch[constituent::M2] = -123.4;
  file.amplitude[constituent::K1] = 0.75;
  file.minus_epoch[constituent::K1] = 45.5;
  // The quotation marks are part of the record as stored. Between them stand 77 characters: the 10
  // of the name and 67 spaces of padding.
  file.station_record = "\"RACE POINT" + std::string(67, ' ') + "\"";
  file.units_text = "METRIC";
  return station_file_contents(file, StationLayout::derived);
}

// Follows one station from StationConstants through the file text to StationData, where the sign
// of the epochs changes: minus-epoch -123.4 is loaded as epoch 123.4, and 45.5 as -45.5.
TEST(LoadStation, LoadsTheFileWithTheEpochsSignTurnedAndTheUnitWords) {
  ScratchDirectory scratch;
  write_file_bytes("RACE.CUR", station_file_text(2));
  // The second argument is the location that a Failure thrown while reading would carry; a good
  // file makes no use of it.
  const LoadedStationData got = load_station("RACE.CUR", 121);
  ASSERT_EQ(got.outcome, StationLoad::loaded);
  const StationData& s = got.station;
  EXPECT_EQ(s.data_file_name, "RACE.CUR");
  EXPECT_EQ(s.file_too_short, 0);
  EXPECT_EQ(s.flood_azimuth, 35);
  EXPECT_EQ(s.ebb_azimuth, 215);
  EXPECT_EQ(s.z0, 1.25);
  EXPECT_EQ(s.station_kind, 2);
  // The stored number stays in station_kind as it was read, and kind_of derives the kind from it
  // on request.
  EXPECT_EQ(kind_of(s), StationKind::hydraulic);
  EXPECT_EQ(s.amplitude[constituent::M2], 2.5);
  EXPECT_EQ(s.epoch[constituent::M2], 123.4);
  EXPECT_EQ(s.epoch[constituent::K1], -45.5);
  // An exact comparison with 0 also accepts the -0.0 that turning the sign of a stored 0 can give.
  EXPECT_EQ(s.epoch[constituent::S2], 0);
  // The enclosing quotation marks are gone, but the padding stays, so the title keeps its 77
  // characters.
  EXPECT_EQ(s.station_title, "RACE POINT" + std::string(67, ' '));
  EXPECT_EQ(s.units_text, "METRIC");
  EXPECT_EQ(s.height_units, "METERS");
  EXPECT_EQ(s.current_units, "METERS/SEC");
}

// Two ways of failing are kept apart: a file that is missing, too short or of an invalid kind
// comes back as an outcome, while one that runs out of items during reading throws a Failure.
TEST(LoadStation, EachOutcomeOfAFileThatCannotBeUsed) {
  ScratchDirectory scratch;
  write_file_bytes("SHORT.TID", std::string(143, ' '));
  write_file_bytes("NEGATIVE.CUR", station_file_text(-1));
  // 207 bytes are enough to pass the length check that stops the 143 bytes of SHORT.TID, so the
  // reading starts and then finds too few items.
  write_file_bytes("ENDS.TID", std::string(200, ' ') + "1, 2, 3");
  struct Case {
    const char* name;
    StationLoad want;
    double file_too_short;
  };
  const Case cases[] = {
      {"MISSING.TID", StationLoad::cannot_open, 0},
      {"", StationLoad::cannot_open, 0},
      {"SHORT.TID", StationLoad::too_short, 1},
      {"NEGATIVE.CUR", StationLoad::invalid_kind, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedStationData got = load_station(c.name, 121);
    EXPECT_EQ(got.outcome, c.want);
    // The name is kept even when the load fails, so a caller can still report which file was
    // meant.
    EXPECT_EQ(got.station.data_file_name, c.name);
    // This number is a flag of its own beside the outcome: 1 for the short file and 0 for the
    // others, including those that could not be opened.
    EXPECT_EQ(got.station.file_too_short, c.file_too_short);
  }
  try {
    load_station("ENDS.TID", 121);
    ADD_FAILURE() << "a file that ends before its 80 items loaded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, failure_code::input_past_end);
    // The location is the one handed to load_station, which lets the failure be traced to the
    // place that asked for the load.
    EXPECT_EQ(failure.location, 121);
  }
}

}  // namespace
