// The world database's own predictor (@neaps/tide-predictor, in both its nodal corrections)
// as a second method: the constituents both define alike against the catalogue, veltide's
// yearly method at the five named ports, and velimport's agreement report, which says when
// it measured nothing. They skip, saying why, when the npm packages are not installed
// (scripts/install-packages installs them).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "extra/velimport/velimport_run.h"
#include "harmonic/angles.h"
#include "harmonic/constituent_catalogue.h"
#include "support/test_support.h"
#include "tools/databases/neaps_database.h"
#include "tools/velimport/neaps_agreement.h"

namespace {

#define SKIP_WITHOUT_NEAPS() \
  if (!neaps_installed())    \
  GTEST_SKIP() << "@neaps/tide-database is not installed in " << neaps_directory()

constexpr double unix_epoch_day = 2440587.5;

double angle_apart_deg(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

const NeapsStation& station_of(const std::string& id) {
  for (const NeapsStation& s : neaps_stations())
    if (s.id == id) return s;
  throw std::runtime_error("no station " + id);
}

// The largest differences of V0+u (degrees) and f between the predictor and the catalogue at
// 00:00 UTC of 1 January of each year 2020-2039, a whole nodal cycle.
struct Apart {
  double argument_deg = 0, factor = 0;
};
Apart largest_apart(NeapsPredictor& predictor, const std::string& name, NodeCorrections mode) {
  Apart apart;
  const int k = *find_catalogue_constituent(name);
  for (int year = 2020; year < 2040; ++year) {
    const double day = catalogue_day_number(year, 1, 1);
    const CatalogueFactors ours = catalogue_factors(day, day)[static_cast<std::size_t>(k)];
    const std::vector<NeapsPredictor::Terms> theirs =
        predictor.terms({name}, (day - unix_epoch_day) * 86400000.0, mode);
    EXPECT_EQ(theirs.size(), 1u) << name;
    if (theirs.size() != 1) return apart;
    EXPECT_NEAR(theirs[0].speed_deg_per_hour, ours.speed / deg_to_rad, 1e-6) << name;
    apart.argument_deg =
        std::max(apart.argument_deg,
                 angle_apart_deg(theirs[0].argument_deg, ours.equilibrium_argument / deg_to_rad));
    apart.factor = std::max(apart.factor, std::fabs(theirs[0].node_factor - ours.node_factor));
  }
  return apart;
}

// The predictor's Schureman mode is Schureman's formulas written by other hands: the
// classical constituents agree with the catalogue's to a tenth of a degree and 0.005 in f
// (what remains is the elements' own polynomials). Its default takes f and u from the IHO's
// series in N and p, which depart from the formulas by up to 0.7 degree (L2) and 0.09 in f
// (J1's family), OO1 by more.
TEST(NeapsPredictorAgreement, ConstituentsDefinedAlikeAgreeWithTheCatalogue) {
  SKIP_WITHOUT_NEAPS();
  NeapsPredictor predictor;
  for (const char* name :
       {"M2", "S2", "N2",  "K2", "2N2", "MU2", "NU2", "L2",  "K1", "O1",  "P1",
        "Q1", "J1", "OO1", "MM", "MF",  "SA",  "SSA", "MSF", "M4", "MS4", "MN4"}) {
    const Apart a = largest_apart(predictor, name, NodeCorrections::schureman);
    EXPECT_LT(a.argument_deg, 0.1) << name;
    EXPECT_LT(a.factor, 0.005) << name;
    // OO1 departs most under the IHO's series: measured 8.8 degrees and 0.22 in f.
    const bool oo1 = std::string(name) == "OO1";
    const Apart b = largest_apart(predictor, name, NodeCorrections::iho);
    EXPECT_LT(b.argument_deg, oo1 ? 9.0 : 0.8) << name;
    EXPECT_LT(b.factor, oo1 ? 0.22 : 0.1) << name;
  }
}

// The constituents the two define otherwise, each with its measured departure (largest over
// the nodal cycle; neaps_yearly_agreement.txt). The catalogue keeps the definitions that
// xtide-data's yearly tables share (Schureman's, Foreman's, the NOS M1); the predictor takes the
// IHO's extended Doodson numbers. M1: ours the NOS M1 (Schureman's second M1, T - s + h - 90
// with u = xi - nu + Q and f of formula 206), whose argument the predictor's IHO mode turns by
// an angle that runs with the perigee (up to 178 degrees, 0.11 in f); its Schureman mode is
// 95 degrees and 0.054 in f from ours. (MSf, the compound S2 - M2 in both, now agrees, and is
// in the list above.) M3 and S3: the predictor adds
// half a turn to Schureman's 3T - 3s + 3h and 3T. T3: Foreman's 3T - h + p1, the predictor
// without p1. 3L2: half a turn and 0.3 in f from the predictor's composition of it, against
// Foreman's with M2's factor.
struct KnownDeparture {
  const char* name;
  double argument_deg, factor;  // measured in the Schureman mode: V0+u's and f's largest
};
TEST(NeapsPredictorAgreement, ConstituentsDefinedOtherwiseDepartByTheMeasuredAmounts) {
  SKIP_WITHOUT_NEAPS();
  const KnownDeparture known[] = {{"M1", 95.32, 0.054},
                                  {"M3", 179.9, 0.001},
                                  {"S3", 179.9, 0.001},
                                  {"3L2", 178.5, 0.304},
                                  {"T3", 76.7, 0.001}};
  NeapsPredictor predictor;
  for (const KnownDeparture& k : known) {
    const Apart a = largest_apart(predictor, k.name, NodeCorrections::schureman);
    EXPECT_NEAR(a.argument_deg, k.argument_deg, 0.5) << k.name;
    EXPECT_NEAR(a.factor, k.factor, 0.002) << k.name;
  }
}

// veltide's default method at the five named ports against the predictor with every
// constituent: within four minutes median in either mode (measured 0.5-2.7), and within 1.05
// minutes (0.77-1.00) and 2 cm once the constituents the two define otherwise are left out of
// both sums; what remains then is mostly the yearly method's u at the year's middle against the
// predictor's u of each day. The bound was 1.0 minute until MSf became the compound S2 - M2 in
// the catalogue as in the predictor: it joined the aligned sums, and Aberdeen went from 0.9987
// to 1.0001 minutes (the others within 0.01 minute of before).
TEST(NeapsPredictorAgreement, YearlyMethodFollowsThePredictorAtTheFivePorts) {
  SKIP_WITHOUT_NEAPS();
  NeapsPredictor predictor;
  const double day = catalogue_day_number(2026, 1, 1);
  const std::vector<CatalogueFactors> ours = catalogue_factors(day, day);
  for (const char* id : {"ticon/aberdeen-abe-gbr-bodc", "ticon/brest-822-fra-uhslc_fd",
                         "ticon/halifax-275-can-uhslc_fd", "ticon/kobe-ma31-jpn-jodc_jma",
                         "ticon/sydney_fort_denison-60370-aus-bom"}) {
    const NeapsStation& s = station_of(id);
    const double zone = stored_neaps_station(s).zone_hours;
    for (const NodeCorrections mode : {NodeCorrections::schureman, NodeCorrections::iho}) {
      const PredictionAgreement a = measure_yearly_agreement(s, zone, predictor, mode);
      EXPECT_GT(a.extremes, 110) << id;
      EXPECT_LE(a.unpaired, 1) << id;
      EXPECT_LT(a.median_minutes, 4.0) << id << " " << node_corrections_name(mode);
    }
    std::vector<std::string> names;
    for (const NeapsConstituent& c : s.constituents) names.push_back(c.name);
    std::set<std::string> differing(names.begin(), names.end());
    for (const NeapsPredictor::Terms& t :
         predictor.terms(names, (day - unix_epoch_day) * 86400000.0, NodeCorrections::schureman)) {
      const CatalogueFactors& c =
          ours[static_cast<std::size_t>(*find_catalogue_constituent(t.name))];
      if (angle_apart_deg(t.argument_deg, c.equilibrium_argument / deg_to_rad) < 0.5 &&
          std::fabs(t.node_factor - c.node_factor) < 0.02)
        differing.erase(t.name);
    }
    EXPECT_LT(differing.size(), names.size() / 2) << id;
    const PredictionAgreement aligned =
        measure_yearly_agreement(s, zone, predictor, NodeCorrections::schureman, differing);
    EXPECT_LT(aligned.median_minutes, 1.05) << id;
    EXPECT_LT(aligned.median_value, 0.02) << id;
  }
}

// Koper's constants put 0.12 m in M1 and 0.6 mm in M2: the curve is M1's, which the two
// define 90 degrees apart, and no high or low of velmar's lies within three hours of one of
// the predictor's. The report says so for each mode instead of a median of nothing.
TEST(NeapsPredictorAgreement, ReportSaysWhenNoExtremePairsAndNamesBothModes) {
  SKIP_WITHOUT_NEAPS();
  ScratchDirectory scratch;
  const ProgramRun run =
      velimport({"--db", "neaps", "ticon/koper_60minute-kop-svn-cmems", "Brest"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string koper = run.out.substr(0, run.out.find("Brest ("));
  const std::string brest = run.out.substr(run.out.find("Brest ("));
  for (const std::string mode : {"Schureman", "IHO"}) {
    const std::string heading =
        "  against @neaps/tide-predictor (" + mode + "), January 2026, six-minute values:\n";
    EXPECT_TRUE(contains(koper, heading)) << koper;
    EXPECT_TRUE(contains(brest, heading)) << brest;
  }
  EXPECT_FALSE(contains(koper, "median 0.0 min")) << koper;
  const std::size_t none = koper.find("all 50 constituents: level median ");
  ASSERT_NE(none, std::string::npos) << koper;
  EXPECT_TRUE(contains(koper.substr(none, koper.find('\n', none) - none),
                       "; no high or low paired (the predictor lists "))
      << koper;
  EXPECT_TRUE(contains(koper, "the 37 only: level median ")) << koper;
  EXPECT_TRUE(contains(brest, "    veltide, yearly method, all 50: level median ")) << brest;
  EXPECT_FALSE(contains(brest, "no high or low paired")) << brest;
}

}  // namespace
