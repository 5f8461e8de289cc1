// The world tide database's stations imported and predicted: the five named ports by name
// and by velimport as built, --near at their positions, and a random sample of every
// source and kind against the database's own predictor. They skip, saying why, when the
// npm packages are not installed (scripts/install-packages installs them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "extra/velimport/printed_highs_and_lows.h"
#include "extra/velimport/velimport_run.h"
#include "forecast/output_clock.h"
#include "forecast/yearly_prediction.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_file.h"
#include "support/test_support.h"
#include "tools/databases/neaps_conversion.h"
#include "tools/databases/neaps_database.h"
#include "tools/velimport/neaps_agreement.h"
#include "tools/velimport/neaps_import.h"

namespace {

#define SKIP_WITHOUT_NEAPS() \
  if (!neaps_installed())    \
  GTEST_SKIP() << "@neaps/tide-database is not installed in " << neaps_directory()

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Limits from the measured table (neaps_agreement.txt), for the predictor given the same
// constituents as velmar. What remains between the two is mostly M1 and MSf, which the
// predictor defines otherwise (M1's argument runs up to 85 degrees from velmar's over the
// perigee's cycle, MSf's node factor up to 10% from it), and M3, which the predictor turns
// half a turn from the phases it is given (the difference a wave of twice M3's amplitude,
// whose median size is 1.41 times M3's): the level's median difference stays below
// 0.02 m + 2 x M1's amplitude + 0.3 x MSf's + 1.5 x M3's, and the extremes' median time
// difference below 10 minutes + 1000 minutes per metre of M1 + 2000 per metre of M3 where
// M2, S2, K1 and O1 add up to more than 0.3 m (where they do not, the flat extremes' times
// mean little; the most M3 asks is 1,725 minutes a metre, at noaa/8763535). Every one
// of the database's 3,884 reference tide stations keeps within them. With all the
// station's constituents, the five ports' extremes stay a median 20 minutes and 0.15 m
// from the predictor's.
constexpr double all_median_minutes = 20;
constexpr double all_median_height_m = 0.15;

void expect_within_limits(const NeapsStation& station, const PredictionAgreement& ours) {
  double m1 = 0, msf = 0, m3 = 0, principal = 0;
  for (const NeapsConstituent& c : station.constituents) {
    const auto name = neaps_constituent_name(c.name);
    if (name == "M1") m1 = c.amplitude;
    if (name == "MSF") msf = c.amplitude;
    if (name == "M3") m3 = c.amplitude;
    if (name == "M2" || name == "S2" || name == "K1" || name == "O1") principal += c.amplitude;
  }
  EXPECT_LT(ours.median_value, 0.02 + 2 * m1 + 0.3 * msf + 1.5 * m3) << station.id;
  if (principal > 0.3) {
    EXPECT_LT(ours.median_minutes, 10 + 1000 * m1 + 2000 * m3) << station.id;
  }
}

struct NamedPort {
  const char* typed;
  const char* id;
  const char* file;
  double latitude, longitude;
};
const NamedPort named_ports[] = {
    {"aberdeen scotland", "ticon/aberdeen-abe-gbr-bodc", "ABERDEEN.TID", 57.14, -2.08},
    {"Brest", "ticon/brest-822-fra-uhslc_fd", "BREST.TID", 48.38, -4.5},
    {"halifax nova scotia", "ticon/halifax-275-can-uhslc_fd", "HALIFAX.TID", 44.67, -63.58},
    {"kobe", "ticon/kobe-ma31-jpn-jodc_jma", "KOBE.TID", 34.68, 135.19},
    {"Sydney Fort Denison", "ticon/sydney_fort_denison-60370-aus-bom", "SYDNEYFO.TID", -33.85,
     151.23}};

TEST(NeapsStations, FiveNamedPortsImportByNameAndVelmarPredictsThemWithinTheMeasuredFigures) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  std::vector<std::string> arguments = {"--db", "neaps"};
  for (const NamedPort& p : named_ports) arguments.push_back(p.typed);
  const ProgramRun run = velimport(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto& stations = neaps_stations();
  NeapsPredictor predictor;
  for (const NamedPort& p : named_ports) {
    EXPECT_TRUE(contains(run.out, std::string("(") + p.id + ")\n")) << run.out;
    EXPECT_TRUE(contains(run.out, std::string("stored in ") + p.file)) << p.file;
    const LoadedStation loaded = load_station_file(p.file, 0);
    ASSERT_EQ(loaded.outcome, LoadOutcome::loaded) << p.file;
    const NeapsStation* station = nullptr;
    for (const auto& s : stations)
      if (s.id == p.id) station = &s;
    ASSERT_NE(station, nullptr);
    const StoredNeapsStation stored = stored_neaps_station(*station);
    EXPECT_EQ(loaded.station.amplitude, stored.constants.amplitude) << p.file;
    EXPECT_EQ(loaded.station.minus_epoch, stored.constants.minus_epoch) << p.file;
    const PredictionAgreement ours =
        measure_agreement(*station, loaded.station, stored.zone_hours, true, predictor);
    const PredictionAgreement all =
        measure_agreement(*station, loaded.station, stored.zone_hours, false, predictor);
    expect_within_limits(*station, ours);
    EXPECT_LT(all.median_minutes, all_median_minutes) << p.file;
    EXPECT_LT(all.median_height, all_median_height_m) << p.file;
    EXPECT_GT(ours.extremes, 100) << p.file;  // about four a day for a month
  }
  // Brest's M2, G 108.917 in UTC, for Paris standard time (UTC+1): k' = G + 28.9841 x 1.
  const std::string brest = read_file_bytes(scratch.path() / "BREST.TID");
  EXPECT_EQ(lines_of(brest)[2], " 2.051    -137.9\r");
  EXPECT_TRUE(contains(run.out, "Z0 3.781 m above LAT")) << run.out;
  EXPECT_TRUE(contains(run.out, "Z0 0.906 m above NLLW")) << run.out;
  EXPECT_TRUE(contains(run.out, "licence cc-by-4.0")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "against @neaps/tide-predictor (Schureman), January 2026, "
                       "six-minute values:\n    all 50 constituents: level median "))
      << run.out;
  EXPECT_TRUE(contains(run.out, "\n    the 37 only: level median ")) << run.out;
  EXPECT_TRUE(contains(run.out, "attribution: Neaps tide database")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "kept 16 constituent(s) beyond the 37 in the facts (for veltide), largest "
                       "2MK5 0.024"))
      << run.out;
}

// The agreement report states only what it measured: at Koper no high or low of the
// predictor pairs with one of velmar's, and the report says so instead of a median of 0;
// each of the predictor's two modes of nodal corrections is measured and named.
TEST(NeapsStations, AgreementReportSaysWhenNoExtremePairsAndNamesBothCorrectionModes) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"--db", "neaps", "ticon/koper_60minute-kop-svn-cmems"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "against @neaps/tide-predictor (Schureman), January 2026"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "against @neaps/tide-predictor (IHO), January 2026")) << run.out;
  EXPECT_TRUE(contains(run.out, "; no high or low paired (")) << run.out;
  EXPECT_FALSE(contains(run.out, "highs and lows median 0.0 min")) << run.out;
}

// velmar itself, run on the imported Brest: its printed highs and lows of 2026/01/01 (Paris
// standard time) lie within 15 minutes of the database's predictor's with all constituents.
TEST(NeapsStations, VelmarPrintsBrestsHighsAndLowsWhereTheDatabasesPredictorHasThem) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  ASSERT_EQ(velimport({"--db", "neaps", "Brest"}).status, 0);
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(print_highs_and_lows(scratch.path(), "BREST.TID", "2026/01/01",
                                               "2026/01/01", "2026/01/02", printed));
  // The day's line: "2026/01/01" then entries of 16 characters, "     HH:MM  VVVV".
  const std::size_t at = printed.find("\r\n2026/01/01");
  ASSERT_NE(at, std::string::npos) << printed;
  const std::string line = printed.substr(at + 12, printed.find("\r\n", at + 2) - at - 12);
  std::vector<double> listed_hours;
  for (std::size_t e = 0; e + 16 <= line.size(); e += 16)
    listed_hours.push_back(std::stod(line.substr(e + 5, 2)) +
                           std::stod(line.substr(e + 8, 2)) / 60);
  ASSERT_EQ(listed_hours.size(), 4u) << line;
  const NeapsStation* brest = nullptr;
  for (const auto& s : neaps_stations())
    if (s.id == "ticon/brest-822-fra-uhslc_fd") brest = &s;
  ASSERT_NE(brest, nullptr);
  NeapsPredictor predictor;
  // 2026/01/01 00:00 at UTC+1 is 2025/12/31 23:00 UTC: 1767222000000 ms.
  const auto answer = predictor.predict(brest->constituents, 1767222000000.0, 1);
  ASSERT_EQ(answer.extremes.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(listed_hours[k], answer.extremes[k].hours, 0.25) << "extreme " << k;
}

TEST(NeapsStations, FactsKeepTheSourceLicenceAttributionDatumAndDifferences) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  const ProgramRun run = velimport({"--db", "neaps", "ticon/kobe-ma31-jpn-jodc_jma", "nonopapa"});
  ASSERT_EQ(run.status, 0) << run.err;
  const StationFacts kobe = read_station_facts(read_file_bytes(scratch.path() / "KOBE.TID"));
  EXPECT_EQ(kobe.source_id, "ticon/kobe-ma31-jpn-jodc_jma");
  EXPECT_EQ(kobe.source, "@neaps/tide-database 0.10.20260924");
  EXPECT_EQ(kobe.zone, "Asia/Tokyo");
  EXPECT_EQ(kobe.standard_offset_hours, 9.0);
  EXPECT_EQ(kobe.datum, "NLLW");
  EXPECT_EQ(kobe.licence, "cc-by-4.0 (https://creativecommons.org/licenses/by/4.0/)");
  EXPECT_TRUE(kobe.attribution.starts_with("Neaps tide database")) << kobe.attribution;
  EXPECT_TRUE(contains(kobe.attribution, "TICON-4")) << kobe.attribution;
  const StationFacts sub = read_station_facts(read_file_bytes(scratch.path() / "NONOPAPA.TID"));
  ASSERT_TRUE(sub.differences);
  EXPECT_EQ(sub.differences->reference_id, "noaa/1612340");
  EXPECT_EQ(sub.differences->high_time_minutes, -16);
  EXPECT_EQ(sub.differences->low_time_minutes, -11);
  EXPECT_NEAR(sub.differences->high_ratio, 0.77, 1e-6);
  EXPECT_EQ(sub.datum, "MLLW");
}

// Brest's datums in metres above its chart datum LAT, to the millimetre, from the database's
// LAT 0.424, MSL 4.205, HAT 7.899, MLLW 1.937 and MHHW 6.439 m above the station's zero:
// MSL among them is the stored Z0 exactly, and the ranges and intervals are no levels. A
// subordinate station keeps none.
TEST(NeapsStations, FactsKeepTheDatabasesDatumsAboveTheStoredOne) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  ASSERT_EQ(velimport({"--db", "neaps", "Brest", "nonopapa"}).status, 0);
  const StationFacts brest = read_station_facts(read_file_bytes(scratch.path() / "BREST.TID"));
  EXPECT_EQ(brest.datum, "LAT");
  const LoadedStation loaded = load_station_file("BREST.TID", 0);
  ASSERT_EQ(loaded.outcome, LoadOutcome::loaded);
  ASSERT_TRUE(brest.datums.contains("MSL"));
  EXPECT_EQ(brest.datums.at("MSL"), loaded.station.z0);
  struct Want {
    const char* name;
    double metres;
  };
  for (const Want& w : {Want{"LAT", 0}, Want{"MSL", 3.781}, Want{"HAT", 7.475}, Want{"MLLW", 1.513},
                        Want{"MHHW", 6.015}}) {
    ASSERT_TRUE(brest.datums.contains(w.name)) << w.name;
    EXPECT_EQ(brest.datums.at(w.name), w.metres) << w.name;
  }
  for (const char* not_level : {"GT", "MN", "DHQ", "DLQ", "HWI", "LWI"})
    EXPECT_FALSE(brest.datums.contains(not_level)) << not_level;
  const StationFacts sub = read_station_facts(read_file_bytes(scratch.path() / "NONOPAPA.TID"));
  EXPECT_TRUE(sub.datums.empty());
}

TEST(NeapsStations, MetricAndAsStoreACurrentInMetresPerSecondUnderTheGivenName) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  // Pollock Rip Channel: M2 1.818 knots, mean flow 0.15 knots, flood 37 and ebb 217 degrees.
  const ProgramRun run = velimport({"--db", "neaps", "--metric", "--as", "PR", "noaa/ACT1616"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "permanent current Z0 0.077 m/s")) << run.out;
  EXPECT_TRUE(contains(run.out, "stored in PR.CUR; added to STALIST.T&C")) << run.out;
  const auto lines = lines_of(read_file_bytes(scratch.path() / "PR.CUR"));
  ASSERT_GT(lines.size(), 41u);
  EXPECT_EQ(lines[0], "  37.0     217.0    \r");
  EXPECT_EQ(lines[1], " 0.077       1.0\r");
  EXPECT_TRUE(lines[2].starts_with(" 0.935 ")) << lines[2];  // 1.818 x 1852/3600
  EXPECT_EQ(lines[40], "METRIC\r");
}

TEST(NeapsStations, NearTheNamedPortsListsThemWithin50Km) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  for (const NamedPort& p : named_ports) {
    const ProgramRun run = velimport(
        {"--db", "neaps",
         "--near=" + std::to_string(p.latitude) + "," + std::to_string(p.longitude), "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    // The port itself among the five, and the nearest of them within 50 km.
    bool listed = false;
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (contains(lines[i], std::string("(") + p.id + ")")) {
        listed = true;
        EXPECT_LT(std::stod(lines[i]), 50.0) << lines[i];
      }
    EXPECT_TRUE(listed) << run.out;
    EXPECT_LT(std::stod(lines[1]), 50.0) << lines[1];
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(NeapsStations, ListingMarksNonCommercialStationsAndRefusalsChangeNothing) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  const ProgramRun list = velimport({"--db", "neaps", "--list", "aberdeen"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(contains(list.out,
                       "ticon/aberdeen-abe-gbr-bodc  tide      Aberdeen, United Kingdom  "
                       "[datum: LAT]\n"))
      << list.out;
  EXPECT_TRUE(
      contains(list.out, "noaa/9441187  tide      Aberdeen, United States  [datum: MLLW]\n"))
      << list.out;
  std::string non_commercial_id;
  for (const auto& s : neaps_stations())
    if (!s.commercial_use && non_commercial_id.empty()) non_commercial_id = s.id;
  ASSERT_FALSE(non_commercial_id.empty());
  const ProgramRun marked = velimport({"--db", "neaps", "--list", non_commercial_id});
  EXPECT_TRUE(contains(marked.out, "[non-commercial: cc-by-nc-4.0]")) << marked.out;
  struct Case {
    std::string wanted, message;
  };
  for (const Case& c :
       std::vector<Case>{{"aberdeen", "2 reference stations match \"aberdeen\""},
                         {"active pass", "no harmonic constituents and no reference station"},
                         {"atlantis", "no station of the tide database matches \"atlantis\""}}) {
    const ProgramRun run = velimport({"--db", "neaps", "Brest", c.wanted});
    EXPECT_EQ(run.status, 1) << c.wanted;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    EXPECT_TRUE(contains(run.err, "no file changed")) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// A random sample of every source and kind: each is imported (or refused for want of
// constants), loads as velmar loads it, its month's extremes search ends, and a reference
// tide station agrees with the database's predictor on the 37 within the limits above.
TEST(NeapsStations, RandomSampleOfEverySourceAndKindImportsLoadsAndAgrees) {
  SKIP_WITHOUT_NEAPS();
  const auto& stations = neaps_stations();
  const std::vector<std::string> names = neaps_display_names(stations);
  std::map<std::string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const NeapsStation& s = stations[i];
    groups[s.source_name + (s.current ? " current" : " tide") +
           (s.subordinate ? " subordinate" : " reference")]
        .push_back(i);
  }
  EXPECT_EQ(groups.size(), 8u);  // NOAA's four kinds, TICON-4, Kartverket, CHS tide and current
  std::mt19937 random(20260924);
  NeapsPredictor predictor;
  for (auto& [group, members] : groups) {
    std::shuffle(members.begin(), members.end(), random);
    for (std::size_t n = 0; n < std::min<std::size_t>(4, members.size()); ++n) {
      const std::size_t index = members[n];
      const NeapsStation& s = stations[index];
      SCOPED_TRACE(group + ": " + s.id);
      ScratchDirectory scratch;
      const NeapsStation* reference = nullptr;
      if (s.offsets)
        for (const auto& r : stations)
          if (r.id == s.offsets->reference) reference = &r;
      if (neaps_refusal(s, reference)) {
        EXPECT_THROW(import_neaps_station(stations, names, index, std::nullopt, false),
                     ImportError);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
        continue;
      }
      NeapsImport done;
      try {
        done = import_neaps_station(stations, names, index, std::nullopt, false);
      } catch (const ImportError& error) {
        // Only time differences too far apart for the M4 term are refused here.
        EXPECT_TRUE(contains(error.what(), "2.5 hours or more apart")) << error.what();
        continue;
      }
      const ImportOutcome& outcome = done.reference ? *done.reference : done.subordinate->import;
      const LoadedStation loaded = load_station_file(outcome.file_name, 0);
      ASSERT_EQ(loaded.outcome, LoadOutcome::loaded);
      EXPECT_EQ(loaded.station.station_kind, s.current ? 1 : 0);
      // The search over the month ends and finds the tide's turns.
      const auto extremes =
          predicted_extremes(loaded.station, agreement_month_start_day, agreement_month_days);
      EXPECT_GT(extremes.size(), s.current ? 0u : 20u);
      if (!s.subordinate && !s.current) {
        const PredictionAgreement ours =
            measure_agreement(s, loaded.station, outcome.local_zone_hours, true, predictor);
        expect_within_limits(s, ours);
      }
    }
  }
}

// M3's phase as the database gives it. Its predictor counts M3's argument half a turn from
// Schureman's, but NOAA's phases in the database are NOAA's, and NOAA's published six-minute
// heights at Mayport (August-September 2019, mean sea level, metres; M3 8 mm there) are what
// the station read from the database predicts: RMS 0.4 mm by every constituent, where M3 half
// a turn off made it 12 mm.
TEST(NeapsStations, NoaaStationOfTheDatabasePredictsNoaasPublishedHeights) {
  SKIP_WITHOUT_NEAPS();
  const std::string table =
      std::string(VELMAR_GROUNDTRUTH) + "/8720218_mayport/CO-OPS_8720218_wl.csv";
  std::ifstream in(table);
  if (!in) SKIP_OR_FAIL_IN_CI("NOAA's ground truth not found: " << table);
  const NeapsStation* mayport = nullptr;
  for (const NeapsStation& s : neaps_stations())
    if (s.id == "noaa/8720218") mayport = &s;
  ASSERT_NE(mayport, nullptr);
  const DatabaseStation converted = neaps_reference_station(*mayport, mayport->name);
  std::vector<FactConstituent> all;
  for (const DatabaseConstituent& c : converted.constituents)
    all.push_back({c.name, c.amplitude, c.epoch_deg});
  YearlyPrediction prediction = yearly_prediction(StationData{}, all, 0);
  double sum = 0;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    int y, mo, d, h, mi;
    double metres;
    if (std::sscanf(line.c_str(), "%d/%d/%d,%d:%d,%lf", &y, &mo, &d, &h, &mi, &metres) != 6)
      continue;
    const std::int64_t t = *days_since_1970(y, mo, d) * 86400 + h * 3600 + mi * 60;
    const double mm =
        (yearly_sample(prediction, static_cast<double>(t)).tide_value - metres) * 1000;
    sum += mm * mm;
    ++count;
  }
  ASSERT_EQ(count, 7680);
  const double rms = std::sqrt(sum / count);
  std::printf("Mayport from the world database: %d six-minute heights, RMS %.2f mm\n", count, rms);
  EXPECT_LE(rms, 1.0);
}

// Why M3 is taken as given at every source: at the TICON-4 gauges within 3 km of a NOAA
// gauge, where both have M3 of at least 4 mm, TICON's M3 phase is NOAA's (most within 45
// degrees; measured 16 of 21, one half a turn off), not half a turn from it.
TEST(NeapsStations, TiconM3PhasesFollowNoaasAtNeighbouringGauges) {
  SKIP_WITHOUT_NEAPS();
  std::vector<const NeapsStation*> noaa, ticon;
  for (const NeapsStation& s : neaps_stations()) {
    if (s.current || s.subordinate) continue;
    if (s.id.starts_with("noaa/")) noaa.push_back(&s);
    if (s.id.starts_with("ticon/")) ticon.push_back(&s);
  }
  const auto m3 = [](const NeapsStation& s) -> const NeapsConstituent* {
    for (const NeapsConstituent& c : s.constituents)
      if (c.name == "M3" && c.amplitude >= 0.004) return &c;
    return nullptr;
  };
  int pairs = 0, alike = 0, opposite = 0;
  for (const NeapsStation* t : ticon)
    for (const NeapsStation* n : noaa) {
      const double rad = 3.14159265358979323846 / 180;
      const double x = (t->longitude_deg - n->longitude_deg) * rad *
                       std::cos((t->latitude_deg + n->latitude_deg) / 2 * rad);
      const double y = (t->latitude_deg - n->latitude_deg) * rad;
      if (6371 * std::hypot(x, y) > 3) continue;
      const NeapsConstituent* a = m3(*t);
      const NeapsConstituent* b = m3(*n);
      if (!a || !b) continue;
      double apart = std::fmod(std::fabs(a->phase_deg - b->phase_deg), 360.0);
      if (apart > 180) apart = 360 - apart;
      ++pairs;
      alike += apart < 45;
      opposite += apart > 135;
    }
  std::printf("M3 at %d TICON-4 and NOAA gauges within 3 km: %d alike, %d half a turn apart\n",
              pairs, alike, opposite);
  ASSERT_GE(pairs, 15);
  EXPECT_GE(alike, pairs * 2 / 3);
  EXPECT_LE(opposite, pairs / 10);
}

}  // namespace
