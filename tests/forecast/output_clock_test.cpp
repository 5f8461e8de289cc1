// The clocks against an independent zone source: the offsets and abbreviations around
// daylight-saving changes (spring and autumn, northern and southern zones, Europe/Dublin's
// negative saving, Lord Howe's half hour) and the instants of clock times that a change
// repeats or skips, each checked against Python's zoneinfo run by the test.
#include "forecast/output_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a Python program and returns its standard output.
std::string python_output(const std::string& program) {
  const std::string path = "/tmp/veltide_zoneinfo_" + std::to_string(::getpid()) + ".py";
  FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_TRUE(file);
  std::fputs(program.c_str(), file);
  std::fclose(file);
  FILE* pipe = popen(("python3 " + path).c_str(), "r");
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) pclose(pipe);
  std::remove(path.c_str());
  return out;
}

struct Change {
  const char* zone;
  const char* utc;  // an instant just before a change, "YYYY-MM-DDTHH:MM"
};
// Spring and autumn changes in both hemispheres; Dublin, whose winter time the zone data
// call the saving; Lord Howe, which moves by half an hour; and Kolkata, which has none.
const std::vector<Change> changes = {
    {"America/Los_Angeles", "2027-03-14T09:30"}, {"America/Los_Angeles", "2027-11-07T08:30"},
    {"America/New_York", "2025-03-09T06:30"},    {"Europe/London", "2027-03-28T00:30"},
    {"Europe/Dublin", "2027-03-28T00:30"},       {"Europe/Dublin", "2027-10-31T00:30"},
    {"Australia/Sydney", "2027-04-03T15:30"},    {"Australia/Sydney", "2027-10-02T15:30"},
    {"Australia/Lord_Howe", "2027-04-03T14:30"}, {"Australia/Lord_Howe", "2027-10-02T15:30"},
    {"Pacific/Auckland", "2027-04-03T13:30"},    {"Asia/Kolkata", "2027-03-28T00:30"},
};

std::int64_t utc_of(const std::string& text) {
  const auto days = days_since_1970(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                                    std::stoi(text.substr(8, 2)));
  return *days * 86400 + std::stoi(text.substr(11, 2)) * 3600 + std::stoi(text.substr(14, 2)) * 60;
}

TEST(OutputClock, OffsetsAndAbbreviationsAroundChangesAreZoneinfos) {
  // Every quarter hour from an hour before to two hours after each change.
  std::string program =
      "from datetime import datetime, timezone, timedelta\n"
      "from zoneinfo import ZoneInfo\n";
  std::vector<std::pair<std::string, std::int64_t>> instants;
  for (const Change& c : changes)
    for (int quarter = -4; quarter <= 8; ++quarter)
      instants.emplace_back(c.zone, utc_of(c.utc) + quarter * 900);
  for (const auto& [zone, t] : instants)
    program += "d = datetime.fromtimestamp(" + std::to_string(t) +
               ", timezone.utc).astimezone(ZoneInfo('" + zone +
               "'))\nprint(d.strftime('%Y-%m-%dT%H:%M'), int(d.utcoffset().total_seconds()), "
               "d.tzname())\n";
  std::istringstream want(python_output(program));
  int compared = 0;
  for (const auto& [zone, t] : instants) {
    std::string local, abbreviation;
    int offset = 0;
    ASSERT_TRUE(want >> local >> offset >> abbreviation) << "zoneinfo gave too few lines";
    const ClockReading got = read_clock(*zone_clock(zone), t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", got.year, got.month, got.day,
                  got.hour, got.minute);
    EXPECT_EQ(text, local) << zone << " at " << t;
    EXPECT_EQ(got.offset_seconds, offset) << zone << " at " << t;
    EXPECT_EQ(got.abbreviation, abbreviation) << zone << " at " << t;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(changes.size()) * 13);
}

TEST(OutputClock, RepeatedTimesAreTheFirstAndSkippedOnesAfterTheChange) {
  struct Case {
    const char* zone;
    const char* wall;  // a clock time near a change
  };
  const std::vector<Case> cases = {
      {"America/Los_Angeles", "2027-11-07T01:30"},  // repeated: PDT, then PST
      {"America/Los_Angeles", "2027-03-14T02:30"},  // skipped
      {"Europe/Dublin", "2027-10-31T01:15"},        // repeated
      {"Europe/Dublin", "2027-03-28T01:15"},        // skipped
      {"Australia/Lord_Howe", "2027-04-04T01:45"},  // repeated half hour
      {"Australia/Lord_Howe", "2027-10-03T02:10"},  // skipped half hour
      {"Australia/Sydney", "2027-04-04T02:30"},     // repeated
      {"America/Los_Angeles", "2027-07-01T12:00"},  // an ordinary time
  };
  // zoneinfo: fold=0 gives the first of a repeated time; a skipped time with fold=0 is read
  // with the offset before the change, which puts it as far after the change's start.
  std::string program =
      "from datetime import datetime, timezone\n"
      "from zoneinfo import ZoneInfo\n";
  for (const Case& c : cases)
    program += std::string("print(int(datetime.fromisoformat('") + c.wall +
               "').replace(tzinfo=ZoneInfo('" + c.zone + "'), fold=0).timestamp()))\n";
  std::istringstream want(python_output(program));
  for (const Case& c : cases) {
    std::int64_t instant = 0;
    ASSERT_TRUE(want >> instant);
    EXPECT_EQ(instant_of_clock_time(*zone_clock(c.zone), utc_of(c.wall)), instant)
        << c.zone << " " << c.wall;
  }
}

TEST(OutputClock, FixedClocksAndUnknownZones) {
  const ClockReading lst = read_clock(standard_time_clock(-8), 0);
  EXPECT_EQ(lst.year, 1969);
  EXPECT_EQ(lst.hour, 16);
  EXPECT_EQ(lst.abbreviation, "LST");
  EXPECT_EQ(lst.weekday, 3);  // Wednesday 31 December 1969
  EXPECT_EQ(read_clock(utc_clock(), 86400 * 365).abbreviation, "UTC");
  EXPECT_EQ(standard_time_clock(5.5).description, "local standard time (UTC+05:30)");
  EXPECT_EQ(instant_of_clock_time(standard_time_clock(5.5), 0), -19800);
  EXPECT_FALSE(zone_clock("Nowhere/Atlantis"));
  EXPECT_FALSE(zone_clock("../../etc/passwd"));
  EXPECT_FALSE(days_since_1970(2027, 2, 29));
  EXPECT_EQ(days_since_1970(2028, 2, 29), 21243);
}

}  // namespace
