// The world tide database's conversion steps on small hand-made stations: constituent
// names, the datum, the names that tell stations apart, the reader's lines and refusals.
#include "tools/databases/neaps_conversion.h"

#include <gtest/gtest.h>

#include "tools/databases/neaps_database.h"
#include "tools/velimport/station_import.h"

namespace {

// Case alone settles names such as "mu2", while "lambda2", "LAMBDA2" and "LAM2" share no spelling
// with LDA2 and need the table. The ending _KV earns no match by itself: SA_KV gives SA, but
// OQ2_KV gives nothing.
TEST(NeapsConversion, ConstituentNamesMatchIgnoringCaseWithATableForTheRest) {
  struct Case {
    const char* database;
    // Empty where the conversion must report that it has no name for the constituent, rather than
    // pass the database's spelling through.
    std::optional<std::string> ours;
  };
  for (const Case& c : std::vector<Case>{{"M2", "M2"},
                                         {"mu2", "MU2"},
                                         {"NU2", "NU2"},
                                         {"lambda2", "LDA2"},
                                         {"LAMBDA2", "LDA2"},
                                         {"LAM2", "LDA2"},
                                         {"rho1", "RHO1"},
                                         {"RHO", "RHO1"},
                                         {"Mm", "MM"},
                                         {"MF", "MF"},
                                         {"Ssa", "SSA"},
                                         {"MK3", "MK3"},
                                         {"2MK3", "2MK3"},
                                         {"2SM2", "2SM2"},
                                         {"SA_KV", "SA"},
                                         {"S1_KV", "S1"},
                                         {"EP2", std::nullopt},
                                         {"MA2", std::nullopt},
                                         {"OQ2_KV", std::nullopt},
                                         {"M(KS)2", std::nullopt},
                                         {"2MS6", std::nullopt}})
    EXPECT_EQ(neaps_constituent_name(c.database), c.ours) << c.database;
}

// Sets the identity and the datum fields only, so the station has no constituents or offsets and
// the datum has to come from these two arguments.
NeapsStation tide_station(const std::string& chart_datum, std::map<std::string, double> datums) {
  NeapsStation s;
  s.id = "test/one";
  s.name = "One";
  s.chart_datum = chart_datum;
  s.datums = std::move(datums);
  return s;
}

TEST(NeapsConversion, HeightsAreAboveTheChartDatumElseMllwElseMeanSeaLevel) {
  struct Case {
    std::string chart_datum;
    std::map<std::string, double> datums;
    std::string name;
    double z0;
  };
  // The STND row shows that being named and listed is not enough: the station datum is passed over
  // for MLLW, giving 1.4 - 1.1 = 0.3. CD at 0 is still used, so a height of zero does not count as
  // absent.
  for (const Case& c : std::vector<Case>{
           {"LAT", {{"MSL", 4.2}, {"LAT", 0.4}, {"MLLW", 1.9}}, "LAT", 3.8},
           {"NLLW", {{"MSL", 1.878}, {"NLLW", 0.972}}, "NLLW", 0.906},
           {"CD", {{"MSL", 1.255}, {"CD", 0}}, "CD", 1.255},
           {"STND", {{"MSL", 1.4}, {"STND", 0}, {"MLLW", 1.1}}, "MLLW", 0.3},
           {"", {{"MSL", 1.4}, {"MLLW", 1.0}}, "MLLW", 0.4},
           {"LAT", {{"MSL", 1.4}, {"MLLW", 1.0}}, "MLLW", 0.4},  // named but not given
           {"", {{"MSL", 1.4}}, "MSL", 0.0},
           {"LAT", {}, "MSL", 0.0}}) {
    const NeapsDatum datum = neaps_datum(tide_station(c.chart_datum, c.datums));
    EXPECT_EQ(datum.name, c.name) << c.chart_datum;
    // Differences such as 4.2 - 0.4 are not exact in binary, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(datum.z0, c.z0, 1e-12) << c.chart_datum;
  }
}

// Each addition is made only while names still clash. The two Aberdeens differ by country; both
// Eastports are in one country, so the region goes in before it; the Twins agree in all three and
// end with their ids in brackets. Brest clashes with none and stays bare.
TEST(NeapsConversion, NamesThatReadTheSameGetTheirCountryThenRegionThenId) {
  auto station = [](std::string id, std::string name, std::string region, std::string country) {
    NeapsStation s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.region = std::move(region);
    s.country = std::move(country);
    return s;
  };
  const std::vector<NeapsStation> stations = {
      station("a", "Aberdeen", "WA", "United States"),
      station("b", "ABERDEEN", "Scotland", "United Kingdom"),
      station("c", "Brest", "Brittany", "France"),
      station("d", "Eastport", "ME", "United States"),
      station("e", "Eastport", "FL", "United States"),
      station("f", "Twin", "X", "Y"),
      station("g", "Twin", "X", "Y")};
  // The names come back in the order of the stations, and case is ignored for the comparison only:
  // ABERDEEN keeps its capitals.
  EXPECT_EQ(
      neaps_display_names(stations),
      (std::vector<std::string>{"Aberdeen, United States", "ABERDEEN, United Kingdom", "Brest",
                                "Eastport, ME, United States", "Eastport, FL, United States",
                                "Twin, X, Y [f]", "Twin, X, Y [g]"}));
}

// An S line opens a station, D, T and C lines add a datum, the offsets and a constituent to it,
// and E closes it. Fields are separated by tabs, and empty ones must keep their place.
TEST(NeapsConversion, ReaderLinesBecomeStationsAndABrokenLineIsRefused) {
  const std::string lines =
      "S\tnoaa/1\tSub\ttide\tsubordinate\t21.5\t-160.25\tHI\tUnited States\tUS\tPacific/"
      "Honolulu\tMLLW\tNOAA\t1\tpublic domain\t1\thttps://x\tCredit\n"
      "D\tMSL\t1.4\n"
      "T\tnoaa/2\t-16\t-11\t0.77\t0.8\tratio\n"
      "E\n"
      "S\tticon/k\tK\ttide\treference\t34.6\t135.2\t\tJapan\tJP\tAsia/Tokyo\tNLLW\tTICON-4\tk\tcc-"
      "by-nc-4.0\t0\t\tCredit\n"
      "C\tM2\t28.9841042\t0.5\t240.5\n"
      "E\n";
  const std::vector<NeapsStation> stations = parse_neaps_lines(lines);
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_TRUE(stations[0].subordinate);
  // Stops the test here if the T line was not taken in, since the lines below dereference the
  // optional.
  ASSERT_TRUE(stations[0].offsets);
  EXPECT_EQ(stations[0].offsets->reference, "noaa/2");
  EXPECT_EQ(stations[0].offsets->high_minutes, -16);
  EXPECT_DOUBLE_EQ(stations[0].offsets->height_low, 0.8);
  EXPECT_TRUE(stations[0].offsets->height_ratio);
  EXPECT_DOUBLE_EQ(stations[0].datums.at("MSL"), 1.4);
  // Comes from the 0 after the licence on the second S line.
  EXPECT_FALSE(stations[1].commercial_use);
  ASSERT_EQ(stations[1].constituents.size(), 1u);
  EXPECT_DOUBLE_EQ(stations[1].constituents[0].phase_deg, 240.5);
  // In turn: a datum before any station, a station line short of fields, the good text without its
  // last "E\n" so that the second station stays open, and a line with its full count of fields but
  // x in place of the latitude.
  for (const std::string& broken :
       std::vector<std::string>{"D\tMSL\t1\n", "S\tonly\n", lines.substr(0, lines.size() - 2),
                                "S\ta\tb\tc\td\tx\t1\t\t\t\t\t\t\t\t\t\t\t\nE\n"})
    EXPECT_THROW(parse_neaps_lines(broken), std::runtime_error) << broken;
}

// Times become one signed number, hours times 100 plus minutes: -75 minutes is 1 h 15 min early,
// so -115, and 130 minutes is 210. The sign covers the whole number.
TEST(NeapsConversion, SubordinateMinutesBecomeHoursAndMinutesAndCurrentsKeepTheirRatios) {
  NeapsStation s;
  s.name = "Sub";
  s.subordinate = true;
  s.offsets = NeapsOffsets{};
  s.offsets->high_minutes = -75;
  s.offsets->low_minutes = 130;
  // Makes the two heights below amounts to add, in meters, instead of factors.
  s.offsets->height_ratio = false;
  s.offsets->height_high = 0.3;
  s.offsets->height_low = -0.1;
  DatabaseSubordinate tide = neaps_subordinate(s, "Sub");
  EXPECT_EQ(tide.high_time_add, -115);
  EXPECT_EQ(tide.low_time_add, 210);
  EXPECT_DOUBLE_EQ(tide.high_level_add, 0.3);
  EXPECT_DOUBLE_EQ(tide.low_level_add, -0.1);
  EXPECT_EQ(tide.level_units, "meters");
  // The same station is turned into a current with height_ratio still false, so the speed ratios
  // must arrive as multipliers whatever that flag says.
  s.current = true;
  s.offsets->flood_speed_ratio = 1.4;
  s.offsets->ebb_speed_ratio = 1.3;
  s.offsets->slack_before_flood_minutes = 27;
  s.flood_direction_deg = 210;
  const DatabaseSubordinate current = neaps_subordinate(s, "Sub");
  EXPECT_EQ(current.level_units, "knots");
  EXPECT_DOUBLE_EQ(current.high_level_multiply, 1.4);
  EXPECT_DOUBLE_EQ(current.low_level_multiply, 1.3);
  // The flags tell a slack time that was given from one left out, which a time of 0 could not do.
  EXPECT_TRUE(current.flood_begins_given);
  EXPECT_FALSE(current.ebb_begins_given);
  EXPECT_EQ(current.flood_begins, 27);
  EXPECT_EQ(current.flood_direction_deg, 210);
  // No ebb direction was set; 361, outside the compass, stands for that.
  EXPECT_EQ(current.ebb_direction_deg, 361);
}

// The result is empty for a station that can be used and otherwise holds the reason. The second
// argument is the station the offsets refer to, null when there is none.
TEST(NeapsConversion, StationsWithoutConstantsOrReferenceAreRefusedWithTheirReason) {
  NeapsStation empty;
  empty.id = "chs-x";
  empty.name = "X";
  EXPECT_EQ(neaps_refusal(empty, nullptr),
            "X (chs-x): the database gives it no harmonic constituents and no reference station");
  NeapsStation sub = empty;
  sub.subordinate = true;
  sub.offsets = NeapsOffsets{};
  EXPECT_EQ(neaps_refusal(sub, nullptr), "X (chs-x): its reference station is not in the database");
  // A reference that is found must also have constituents, since the subordinate has none of its
  // own to predict from.
  EXPECT_TRUE(neaps_refusal(sub, &empty)->ends_with("has no harmonic constituents"));
  NeapsStation with = empty;
  with.constituents.push_back({"M2", 28.98, 1, 0});
  // One constituent is enough, and a station with its own needs no reference.
  EXPECT_FALSE(neaps_refusal(with, nullptr));
  EXPECT_FALSE(neaps_refusal(sub, &with));
}

}  // namespace
