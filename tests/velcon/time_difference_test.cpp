// The "±H:MM" answers of a subordinate station turned into hours.
#include "velcon/time_difference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TimeCase {
  std::string answer;
  double want_hours;
};

TEST(TimeDifference, AnswersBecomeHours) {
  const TimeCase cases[] = {
      {"+0:45", 0.75},
      {"-1:30", -1.5},
      {"-0:30", -0.5},
      {"12:30", 12.5},
      {"-12:30", -1.5},     // after a sign only one hour digit is read
      {"1", 1 + 1 / 60.0},  // the one character is both the hours and the minutes
      {"", 0},
      {"0:00", 0},
      {"+1:00", 1},
      {"2:5", 2},       // the last two characters ":5" begin with no number
      {" 2:15", 2.25},  // a blank before the number is skipped
  };
  for (const TimeCase& c : cases) {
    EXPECT_DOUBLE_EQ(time_difference_hours(c.answer), c.want_hours)
        << "answer \"" << c.answer << "\"";
  }
}

}  // namespace
