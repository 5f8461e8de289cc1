// Tests of the station record: its template and the data file name in positions 66..77.
#include "stationfiles/station_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The opening quote, 40 dashes, 24 characters of position text, 12 blanks, the ")" and the closing
// quote add up to 79.
TEST(StationRecord, TemplateIsTheSeventyNineCharacterQuotedLine) {
  const std::string want =
      "\"----------------------------------------"
      " __\xF8__._'N ___\xF8__._'W--(            )\"";
  EXPECT_EQ(station_record_template(), want);
  EXPECT_EQ(want.size(), 79u);
}

// A shorter name is padded with blanks and a longer one cut, so the record never changes length.
TEST(StationRecord, FileNameFillsPositionsFrom66) {
  struct {
    const char* file_name;
    const char* want_positions_66_to_79;
  } cases[] = {
      {"BAYPORT1.TID", "BAYPORT1.TID)\""},  // 8 + 4 characters: 66..77 exactly
      {"ABC.CUR", "ABC.CUR     )\""},       // 73..77 stay blank
      {"", "            )\""},
      {"TOOLONGNAME.TIDE", "TOOLONGNAME.)\""},  // cut at 12, the ")" kept
  };
  for (const auto& c : cases) {
    std::string record = station_record_template();
    set_record_file_name(record, c.file_name);
    EXPECT_EQ(record.size(), 79u) << c.file_name;
    // Index 65 is position 66, counted from 1.
    EXPECT_EQ(record.substr(65), c.want_positions_66_to_79) << c.file_name;
    EXPECT_EQ(record.substr(0, 65), station_record_template().substr(0, 65)) << c.file_name;
  }
}

TEST(StationRecord, TitleIsTheSeventySevenCharactersBetweenTheQuotes) {
  std::string record = station_record_template();
  // Replaces 18 dashes by 18 characters, which keeps the later columns in place.
  record.replace(1, 18, "PORT, INLET, NORTH");
  set_record_file_name(record, "ABC.CUR");
  const std::string title = station_title_of(record);
  EXPECT_EQ(title.size(), 77u);
  EXPECT_EQ(title.substr(0, 18), "PORT, INLET, NORTH");
  // Without the opening quote everything moves one place forward, so position 66 of the record is
  // index 64 of the title.
  EXPECT_EQ(title.substr(64), "ABC.CUR     )");  // the file name from column 65 on
}

}  // namespace
