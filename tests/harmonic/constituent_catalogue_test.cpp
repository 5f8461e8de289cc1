// The constituent catalogue: every name of the world database found, names found in any
// spelling of the sources, and the factors against hand computations.
#include "harmonic/constituent_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "harmonic/angles.h"

namespace {

// Every constituent name of @neaps/tide-database 0.10.20260924 (161, as spelt there).
constexpr const char* world_database_names[] = {
    "2KMSN2", "2M2NK9", "2MK3",   "2MK5",   "2MK6",   "2ML2S2",  "2ML6",   "2MLNS6",  "2MLS4",
    "2MN6",   "2MN8",   "2MNO7",  "2MO5",   "2MP5",   "2MS2K2",  "2MS6",   "2MS8",    "2MSK8",
    "2MSL8",  "2MSN8",  "2MSO7",  "2N2",    "2NM6",   "2NMK7",   "2NMLS6", "2NS2",    "2PO1",
    "2Q1",    "2SK5",   "2SM2",   "2SM6",   "2SNMK2", "3KM5",    "3L2",    "3M2S10",  "3MK7",
    "3MK8",   "3ML8",   "3MLS6",  "3MN8",   "3MNK9",  "3MNS10",  "3MP5",   "3MS4",    "3MS8",
    "3MSK9",  "3MSL10", "3N2",    "4M2S12", "4MK9",   "4MLS8",   "4MN10",  "4MNS12",  "4MS10",
    "4MSK11", "4MSL12", "5MS12",  "ALP1",   "BET1",   "CHI1",    "EP2",    "J1",      "K1",
    "K2",     "KJ2",    "KP1",    "L2",     "LAM2",   "LAMBDA2", "M(KS)2", "M1",      "M10",
    "M2",     "M2KS2",  "M3",     "M4",     "M6",     "M8",      "MA2",    "MB2",     "MF",
    "MK3",    "MK4",    "MKL2S2", "MKS2",   "ML4",    "MLN2S2",  "MM",     "MN4",     "MNK5",
    "MNO5",   "MNS2",   "MO3",    "MP1",    "MS4",    "MSF",     "MSK5",   "MSK6",    "MSKO7",
    "MSL6",   "MSN2",   "MSN6",   "MSQM",   "MTM",    "MU2",     "Mf",     "Mm",      "N2",
    "N4",     "NO1",    "NO3",    "NU2",    "O1",     "OO1",     "OO2",    "OP2",     "OQ2_KV",
    "P1",     "Q1",     "R2",     "R3",     "RHO",    "RHO1",    "RP1",    "S1",      "S1_KV",
    "S2",     "S3",     "S4",     "S6",     "SA",     "SA_KV",   "SGM",    "SIGMA1",  "SK3",
    "SK4",    "SKM2",   "SL4",    "SN4",    "SO1",    "SO3",     "SSA",    "Ssa",     "T2",
    "T3",     "THETA1", "TK1",    "alpha2", "eps2",   "eta2",    "gamma2", "lambda2", "mu2",
    "nu2",    "phi1",   "pi1",    "psi1",   "rho1",   "sigma1",  "tau1",   "theta1"};

// The list holds sources' spellings, not distinct constituents: "MF" and "Mf" each count as an
// entry and each must be found.
TEST(ConstituentCatalogue, DefinesEveryNameOfTheWorldDatabase) {
  // The array's length is deduced, so a missing comma, which would join two names into one
  // literal, shows up here as 160.
  EXPECT_EQ(std::size(world_database_names), 161u);
  for (const char* name : world_database_names)
    EXPECT_TRUE(find_catalogue_constituent(name).has_value()) << name;
}

TEST(ConstituentCatalogue, NamesAreUniqueAndFoundInEverySpelling) {
  std::set<std::string> seen;
  const auto constituents = catalogue_constituents();
  // The position k is the constituent's identity: the lookup has to return this same index for
  // each of its names.
  for (std::size_t k = 0; k < constituents.size(); ++k) {
    for (const std::string& name : constituents[k].names) {
      // The set compares exact text across the whole catalogue, so a name repeated within one
      // constituent fails too. Names of two constituents that differ only in case pass here; if
      // the lookup treats them alike, the next check fails for one of them.
      EXPECT_TRUE(seen.insert(name).second) << name << " names two constituents";
      EXPECT_EQ(find_catalogue_constituent(name), static_cast<int>(k)) << name;
    }
  }
  // Spellings of the three sources for one constituent, and a case the table does not list.
  for (const char* name : {"LDA2", "Lmbda2", "LAM2", "lambda2", "LaMbDa2"})
    EXPECT_EQ(find_catalogue_constituent(name), find_catalogue_constituent("LDA2")) << name;
  // Two empty results would also compare equal; the test above rules that out, since it requires
  // "MK3" to be found.
  EXPECT_EQ(find_catalogue_constituent("(MK)3"), find_catalogue_constituent("MK3"));
  // Index 0 is a valid answer, so a failed lookup is told by the empty optional and not by a
  // value.
  EXPECT_FALSE(find_catalogue_constituent("XYZ9").has_value());
  EXPECT_FALSE(find_catalogue_constituent("").has_value());
}

// Speeds by hand from the element rates (Schureman: s' = 0.5490165 degrees an hour, h' =
// 0.0410686, p' = 0.0046418, p1' = 0.0000020), against the standard values.
TEST(ConstituentCatalogue, SpeedsOfMainAndCompoundConstituents) {
  struct Case {
    const char* name;
    double degrees_per_hour;
  };
  // For example, M2 is 30 - 2s' + 2h' = 30 - 1.0980330 + 0.0821372 = 28.9841042, and 2MK3 is twice
  // M2 less K1: 57.9682084 - 15.0410686 = 42.9271398.
  for (const Case& c :
       {Case{"M2", 28.9841042}, Case{"S2", 30.0}, Case{"K1", 15.0410686}, Case{"O1", 13.9430356},
        Case{"MK3", 44.0251729}, Case{"2MK3", 42.9271398}, Case{"MSf", 1.0158958},
        Case{"3N2", 29.0662415}, Case{"M8", 115.9364169}, Case{"R3", 45.0410667}}) {
    const auto k = find_catalogue_constituent(c.name);
    // Stops the test here, because the next line dereferences k.
    ASSERT_TRUE(k.has_value()) << c.name;
    // The tolerance leaves room for the seventh decimal: four times the rounded M2 gives
    // 115.9364168, against the 115.9364169 listed for M8.
    EXPECT_NEAR(catalogue_speed(*k) / deg_to_rad, c.degrees_per_hour, 1e-6) << c.name;
  }
}

}  // namespace
