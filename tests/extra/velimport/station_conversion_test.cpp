// The conversion steps of an import: kinds and units, constituent names, epochs, the
// station's standard time, the record's name and position, and data file names.
#include "tools/databases/station_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"

namespace {

TEST(StationKind, FromTheDatabasesLevelUnits) {
  struct Case {
    const char* units;
    std::optional<int> kind;
    const char* word;
    const char* extension;
  };
  for (const Case& c : {Case{"feet", 0, "ENGLISH", ".TID"}, Case{"meters", 0, "METRIC", ".TID"},
                        Case{"knots", 1, "ENGLISH", ".CUR"}, Case{"knots^2", 2, "ENGLISH", ".CUR"},
                        Case{"Unknown", std::nullopt, "ENGLISH", ""}}) {
    EXPECT_EQ(station_kind_of_units(c.units), c.kind) << c.units;
    EXPECT_EQ(units_word_of(c.units), c.word) << c.units;
    if (c.kind) {
      EXPECT_EQ(data_file_extension(station_kind_of(*c.kind)), c.extension) << c.units;
    }
  }
}

// The mapping is right when every database constituent it names runs at the speed of the
// constituent of the same place in the table (speeds from the engine's element rates).
TEST(ConstituentNames, DatabaseSpeedsMatchTheTablesSpeeds) {
  SKIP_WITHOUT_DATABASE();
  const AstroElements elements = compute_elements(2451545.0, 2451545.0);  // J2000
  const auto speeds =
      constituent_speeds_degrees(elements.element_rate[element_index::s] / deg_to_rad,
                                 elements.element_rate[element_index::h] / deg_to_rad,
                                 elements.element_rate[element_index::p] / deg_to_rad,
                                 elements.element_rate[element_index::p1] / deg_to_rad);
  for (int k = 0; k < constituent_count; ++k) {
    const auto factors = database_yearly_factors(std::string(database_constituent_names[k]), 2000);
    ASSERT_TRUE(factors) << database_constituent_names[k];
    EXPECT_NEAR(factors->speed_deg_per_hour, speeds[k], 1e-5)
        << constituent_names[k] << " as " << database_constituent_names[k];
  }
}

TEST(LocalEpoch, HandWorkedZoneChanges) {
  struct Case {
    double epoch, speed, local, zone, want;
  };
  for (const Case& c : {
           // M2 of a Greenwich epoch 100 for a station at UTC-8: 100 - 8 x 28.9841042 = -131.873
           Case{100, 28.9841042, -8, 0, 228.1271664},
           // epochs already for the station's own meridian stay as they are
           Case{123.4, 28.9841042, -8, -8, 123.4},
           // from UTC-5 epochs to a station keeping UTC-3.5: + 1.5 x 15 for S1-like 15 deg/h
           Case{350, 15, -3.5, -5, 12.5},
           Case{0, 30, 5.5, 0, 165},
       })
    EXPECT_NEAR(local_epoch_deg(c.epoch, c.speed, c.local, c.zone), c.want, 1e-9)
        << c.epoch << " " << c.speed << " " << c.local << " " << c.zone;
}

// NOAA publishes Honolulu's epochs both ways: Greenwich (G) and local (kappa' for 150 W);
// each rounded to 0.1 degree on its own (NOAA's pairs differ by up to 0.15 degree from an
// exact conversion, J1 the most).
TEST(LocalEpoch, GreenwichEpochsGiveNoaasLocalEpochsForHonolulu) {
  std::ifstream csv(std::string(VELMAR_GROUNDTRUTH) +
                    "/1612340_honolulu/constituents_2019-11-13.csv");
  if (!csv) SKIP_OR_FAIL_IN_CI("Honolulu constants not found under " << VELMAR_GROUNDTRUTH);
  std::string line;
  int checked = 0;
  while (std::getline(csv, line)) {
    if (line.empty() || line[0] == '#' || line.starts_with("number")) continue;
    std::stringstream fields(line);
    std::string number, name, speed, amplitude_m, amplitude_ft, gmt, local;
    std::getline(fields, number, ',');
    std::getline(fields, name, ',');
    std::getline(fields, speed, ',');
    std::getline(fields, amplitude_m, ',');
    std::getline(fields, amplitude_ft, ',');
    std::getline(fields, gmt, ',');
    std::getline(fields, local, ',');
    if (std::stod(amplitude_m) == 0) continue;
    const double got = local_epoch_deg(std::stod(gmt), std::stod(speed), -10, 0);
    double difference = std::fabs(got - std::stod(local));
    difference = std::min(difference, 360 - difference);
    EXPECT_LE(difference, 0.15) << name << ": want " << local << ", got " << got;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST(StandardOffset, FromTheSystemZoneDataOutsideDaylightSaving) {
  struct Case {
    const char* zone;
    std::optional<double> hours;
  };
  setenv("TZ", "Europe/Paris", 1);
  for (const Case& c :
       {Case{":America/Los_Angeles", -8}, Case{":America/New_York", -5},
        Case{":Pacific/Honolulu", -10}, Case{":America/St_Johns", -3.5}, Case{":Asia/Kolkata", 5.5},
        Case{":Australia/Sydney", 10},  // daylight saving in January there
        Case{"Europe/London", 0},
        Case{":Europe/Dublin", 0},           // its winter time is the C library's "daylight" time
        Case{":Australia/Lord_Howe", 10.5},  // half an hour of daylight saving
        Case{":Nowhere/Atlantis", std::nullopt}, Case{"Unknown", std::nullopt},
        Case{":../../etc/passwd", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(standard_offset_hours(c.zone), c.hours) << c.zone;
  }
  EXPECT_STREQ(std::getenv("TZ"), "Europe/Paris") << "the caller's TZ is put back";
  unsetenv("TZ");
}

std::string cp437(std::string text) {
  // "°" in the expectations below stands for the CP437 degree sign 0xF8.
  for (std::size_t at; (at = text.find("\u00b0")) != std::string::npos;)
    text.replace(at, 2, "\xF8");
  return text;
}

TEST(RecordName, FitsFortyCharacters) {
  struct Case {
    const char* name;
    std::string want;
  };
  for (const Case& c : {
           Case{"Seattle, Puget Sound, Washington", "Seattle, Puget Sound, Washington"},
           // 44 characters: the state's postal code is enough
           Case{"San Francisco, San Francisco Bay, California",
                "San Francisco, San Francisco Bay, CA"},
           // still 42 after the state: the common words too
           Case{"Honolulu, Honolulu Harbor, Oahu Island, Hawaii",
                "Honolulu, Honolulu Hbr., Oahu I., HI"},
           Case{"Hell Gate (off Mill Rock), New York Current",
                "Hell Gate (off Mill Rock), NY Current"},
           // nothing to abbreviate: cut at 40, the dangling comma and blank dropped
           Case{"Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddd, Eeeee",
                "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddd"},
           // "Washingtonville" is no state name; abbreviations are whole words
           Case{"Washingtonville Landing Stage, Far Away Creek",
                "Washingtonville Landing Stage, Far Away"},
           // a quotation mark would end the record early when it is read back
           Case{"The \"Narrows\"", "The 'Narrows'"},
           // Latin-1 ½ from the database, in CP437; a character CP437 lacks becomes ?
           Case{"Pier 22\u00bd, \u0141eba", "Pier 22\xAB, ?eba"},
       })
    EXPECT_EQ(record_station_name(c.name), c.want) << c.name;
}

TEST(RecordPosition, TemplateFormRoundedToTenthsOfAMinute) {
  struct Case {
    double latitude, longitude;
    std::string want;
  };
  for (const Case& c : {
           // 0.60264 x 60 = 36.158', 0.33931 x 60 = 20.359'
           Case{47.60264, -122.33931, " 47°36.2'N 122°20.4'W"},
           Case{-33.855, 151.2317, " 33°51.3'S 151°13.9'E"},
           // leading zeros fill the template's places
           Case{5.5, 0.25, " 05°30.0'N 000°15.0'E"},
           // 59.97' rounds up into the next degree, not to 60.0'
           Case{10.9995, -70.9995, " 11°00.0'N 071°00.0'W"},
       }) {
    const std::string got = record_position(c.latitude, c.longitude);
    EXPECT_EQ(got, cp437(c.want)) << c.latitude << " " << c.longitude;
    EXPECT_EQ(got.size(), 21u);
  }
}

TEST(DataFileName, MadeFromTheNameAndNumberedWhenTaken) {
  struct Case {
    const char* name;
    const char* base;
  };
  for (const Case& c :
       {Case{"Seattle, Puget Sound, Washington", "SEATTLE"},
        Case{"San Francisco, San Francisco Bay, California", "SANFRANC"},
        Case{"Hell Gate (off Mill Rock), New York Current", "HELLGATE"},
        Case{"St. John's", "STJOHNS"}, Case{"1st Ave", "1STAVE"}, Case{"(Depth 12ft)", "STATION"}})
    EXPECT_EQ(file_name_base(c.name), c.base) << c.name;
  EXPECT_EQ(file_name_candidate("SEATTLE", 1), "SEATTLE");
  EXPECT_EQ(file_name_candidate("SEATTLE", 2), "SEATTLE2");
  EXPECT_EQ(file_name_candidate("SANFRANC", 2), "SANFRAN2");
  EXPECT_EQ(file_name_candidate("SANFRANC", 10), "SANFRA10");
  EXPECT_EQ(file_name_candidate("KEY", 3), "KEY3");
}

// A direction the database does not give (361) is stored as 361, unknown, for a current
// station; a tide station has no direction and keeps 0.
TEST(StationAzimuths, UnknownDirectionsStayUnknown) {
  struct Case {
    std::string units;
    int flood, ebb;
    double want_flood, want_ebb;
  };
  const std::vector<Case> cases = {
      {"knots", 45, 225, 45, 225},   {"knots", 361, 361, 361, 361}, {"knots^2", 0, 361, 0, 361},
      {"knots", 360, 400, 360, 361}, {"feet", 361, 361, 0, 0},      {"meters", 45, 225, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units + " " + std::to_string(c.flood) + " " + std::to_string(c.ebb));
    DatabaseStation station;
    station.level_units = c.units;
    station.flood_direction_deg = c.flood;
    station.ebb_direction_deg = c.ebb;
    const StationConstants got = convert_station(station, 0, std::string(79, ' '));
    EXPECT_EQ(got.flood_azimuth, c.want_flood);
    EXPECT_EQ(got.ebb_azimuth, c.want_ebb);
  }
}

}  // namespace
