// Tests of the item rule and the print zones that the screen, the printer and the station
// files share, against the zone starts 1, 15, 29, 43, 57, 71 counted by hand.
#include "common/print_zone.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PrintZone, ItemThatDoesNotFitInTheRestOfTheLineStartsANewOne) {
  struct Case {
    int column;
    std::size_t length;
    bool new_line;
  };
  const std::vector<Case> cases = {
      {1, 80, false}, {1, 200, false},  // an empty line takes any item
      {2, 79, false}, {2, 80, true},   {80, 1, false},
      {80, 2, true},  {81, 1, true},  // column 80 already written: no room left at all
      {81, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_starts_new_line(c.column, c.length, 80), c.new_line)
        << "column " << c.column << ", length " << c.length;
  }
}

TEST(PrintZone, CommaGoesToTheNextZoneOrEndsTheLine) {
  struct Case {
    int column;
    int unlimited;  // a station file's line
    int on_80_columns;
  };
  const std::vector<Case> cases = {
      {1, 15, 15},  {2, 15, 15}, {14, 15, 15}, {15, 29, 29}, {16, 29, 29}, {57, 71, 71},
      {70, 71, 71}, {71, 85, 0}, {80, 85, 0},  {81, 85, 0},  {85, 99, 0},  {99, 113, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zone_start_after(c.column), c.unlimited) << "column " << c.column;
    EXPECT_EQ(next_zone_column(c.column), c.on_80_columns) << "column " << c.column;
  }
}

}  // namespace
