// The units word of a station data file's line 41, which velcon's differences dialogue
// compares with the units given for the new station.
#include "velcon/subordinate_differences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SubordinateDifferences, UnitsWordOfLine41) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += " 0.000   0\r\n";
  struct Case {
    std::string contents;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {lines + "METRIC\r\n\x1A", "METRIC"},
      {lines + "ENGLISH\n", "ENGLISH"},
      {lines + "metric", "metric"},
      {lines + "  METRIC  \r\n\x1A"
               "filler",
       "METRIC"},
      {lines + "\x1A"
               "METRIC\r\n",
       std::nullopt},  // after the end-of-file marker
      {lines, std::nullopt},
      {lines + "   \r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data_file_units_word(c.contents), c.want);
  }
}

}  // namespace
