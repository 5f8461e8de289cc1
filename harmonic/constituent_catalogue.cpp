// The constituent catalogue: one row per constituent (its names, its Doodson numbers or its
// members, its node-factor rule and the rule's source), and the speeds, equilibrium arguments
// and node factors that follow from the rows.
#include "harmonic/constituent_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "harmonic/constituent_table.h"
#include "harmonic/delta_t.h"
#include "harmonic/time_scale.h"

namespace {

using R = NodeRule;

constexpr std::string_view schureman = "Schureman 1958";
constexpr std::string_view foreman = "Foreman 1977";

// One row of the table. `names` holds the catalogue's name and then the other spellings of
// the sources, separated by spaces. An astronomical row gives its argument, the constant of
// V0 in quarter turns, its nodal angle u and its rule; a compound row gives its members as
// text ("2M2 + S2 - N2", members named by their catalogue names) and takes the rest from
// them.
struct Row {
  std::string_view names;
  DoodsonArgument argument;
  int v0_quarter_turns;
  NodalAngles u;
  NodeRule rule;
  std::string_view members;
  std::string_view source;
  std::span<const CatalogueSatellite> satellites = {};
};

constexpr Row astro(std::string_view names, DoodsonArgument argument, int quarter_turns,
                    NodalAngles u, NodeRule rule, std::string_view source = schureman) {
  return Row{names, argument, quarter_turns, u, rule, {}, source};
}

constexpr Row compound(std::string_view names, std::string_view members,
                       std::string_view source = foreman) {
  return Row{names, {}, 0, {}, R::compound, members, source};
}

// A constituent of Foreman's Doodson-numbered list: its argument and V0 constant, and its
// node factor and angle from its satellites.
constexpr Row doodson(std::string_view names, DoodsonArgument argument, int quarter_turns,
                      std::span<const CatalogueSatellite> satellites) {
  return Row{names, argument, quarter_turns, {}, R::satellites, {}, foreman, satellites};
}

// The satellites of Foreman 1977 (dp, dN, dp1, phase in cycles, amplitude ratio), as the yearly
// tables of XTide's database take them: the satellites whose ratio Foreman marks as depending
// on the latitude (R1, R2) are left out, which the tables follow to 1e-4 in f.
constexpr CatalogueSatellite alp1_satellites[] = {{0, -1, 0, 0.00, 0.1906}};
constexpr CatalogueSatellite bet1_satellites[] = {{0, -1, 0, 0.00, 0.2266}};
constexpr CatalogueSatellite tau1_satellites[] = {{-2, 0, 0, 0.00, 0.0446},
                                                  {0, -1, 0, 0.50, 0.0284},
                                                  {0, 1, 0, 0.50, 0.2170},
                                                  {0, 2, 0, 0.50, 0.0142}};
constexpr CatalogueSatellite ups1_satellites[] = {
    {-2, 0, 0, 0.00, 0.0611}, {0, 1, 0, 0.00, 0.6399}, {0, 2, 0, 0.00, 0.1318}};
constexpr CatalogueSatellite oo1_ios_satellites[] = {
    {-2, -1, 0, 0.50, 0.0037}, {-2, 0, 0, 0.00, 0.1496}, {-2, 1, 0, 0.00, 0.0296},
    {0, 1, 0, 0.00, 0.6398},   {0, 2, 0, 0.00, 0.1342},  {0, 3, 0, 0.00, 0.0086}};
constexpr CatalogueSatellite s1_ios_satellites[] = {{0, 0, -2, 0.00, 0.3534},
                                                    {0, 1, 0, 0.50, 0.0264}};
constexpr CatalogueSatellite oq2_satellites[] = {{0, -1, 0, 0.50, 0.0386}};
constexpr CatalogueSatellite eps2_satellites[] = {{0, -1, 0, 0.50, 0.0373}};
constexpr CatalogueSatellite h1_satellites[] = {{0, -1, 0, 0.50, 0.0224}, {1, 0, -1, 0.50, 0.0447}};
constexpr CatalogueSatellite h2_satellites[] = {{0, -1, 0, 0.50, 0.0217}};
constexpr CatalogueSatellite r2_ios_satellites[] = {{0, 0, 2, 0.50, 0.2535},
                                                    {0, 1, 2, 0.00, 0.0141}};
constexpr CatalogueSatellite eta2_satellites[] = {{0, -1, 0, 0.50, 0.0187},
                                                  {0, 1, 0, 0.00, 0.4355},
                                                  {0, 2, 0, 0.00, 0.0467},
                                                  {2, 0, 0, 0.50, 0.0078}};

// The names of the sources: XTide's database spelling first, then velmar's (in parentheses
// for compound ones: (MK)3), then the world database's (@neaps/tide-database: TICON-4,
// NOAA, Kartverket; case and suffixes as they come).
//
// Astronomical rows: {T, s, h, p, p1}, V0 constant in quarter turns, u {xi, nu, nu', nu'', Q,
// R}, rule (Q multiplies the first M1's Qu). Schureman's Table 2 for the classical
// constituents; Foreman's Doodson numbers for the ones Schureman does not list, with their
// satellites where XTide's database's generator takes them (`doodson` rows), else with the
// node factor of the constituent they neighbour.
constexpr auto rows = std::to_array<Row>({
    // Long period.
    astro("SA Sa SA_KV", {0, 0, 1, 0, 0}, 0, {}, R::one),
    astro("SSA Ssa", {0, 0, 2, 0, 0}, 0, {}, R::one),
    // Sa referred to the solar perigee, as the Institute of Ocean Sciences analyses give it.
    astro("SA-IOS", {0, 0, 1, 0, -1}, 0, {}, R::one, foreman),
    astro("MSM MSm", {0, 1, -2, 1, 0}, 0, {}, R::Mm),
    astro("MM Mm", {0, 1, 0, -1, 0}, 0, {}, R::Mm),
    // MSf as NOS computes it: not the lunisolar term of Schureman's Table 2 (A5, the Mm factor
    // and no u) but the compound S2 - M2, f of M2 and u = -u(M2) (Schureman 1958, p. 48).
    // NOAA's constants and XTide's database's were analysed with it; velmar's 37 keep A5.
    compound("MSF MSf", "S2 - M2", "Schureman 1958 p. 48 (NOS)"),
    astro("MF Mf", {0, 2, 0, 0, 0}, 0, {-2, 0, 0, 0, 0, 0}, R::Mf),
    // Mf as the Institute of Ocean Sciences analyses give it, its nodal modulation left in the
    // constants: f = 1, u = 0.
    astro("MF-IOS", {0, 2, 0, 0, 0}, 0, {}, R::one, foreman),
    // Lunar terdiurnal-fortnightly long-period term 3s - p (Mtm).
    astro("A7 MTM Mtm Mfm", {0, 3, 0, -1, 0}, 0, {-2, 0, 0, 0, 0, 0}, R::Mf),
    astro("MSQM MSqm Msqm", {0, 4, -2, 0, 0}, 0, {-2, 0, 0, 0, 0, 0}, R::Mf, foreman),
    // Diurnal.
    astro("2Q1 (2Q)1", {1, -4, 1, 2, 0}, 1, {2, -1, 0, 0, 0, 0}, R::O1),
    astro("SIG1 SGM SIGMA1 sigma1", {1, -4, 3, 0, 0}, 1, {2, -1, 0, 0, 0, 0}, R::O1),
    astro("Q1", {1, -3, 1, 1, 0}, 1, {2, -1, 0, 0, 0, 0}, R::O1),
    astro("RHO1 Rho1 RHO rho1", {1, -3, 3, -1, 0}, 1, {2, -1, 0, 0, 0, 0}, R::O1),
    doodson("ALP1 alpha1", {1, -5, 3, 1, 0}, 1, alp1_satellites),
    astro("O1", {1, -2, 1, 0, 0}, 1, {2, -1, 0, 0, 0, 0}, R::O1),
    doodson("TAU1 tau1", {1, -2, 3, 0, 0}, -1, tau1_satellites),
    doodson("BET1 beta1", {1, -1, -1, 1, 0}, -1, bet1_satellites),
    // M1 as the NOS analyses that gave NOAA's constants define it (and XTide's database with
    // it): Schureman's second M1 of Table 2, V0 = T - s + h - 90 with the perigee absorbed in
    // u = xi - nu + Q (tan Q = 0.483 tan P), f = fO1 / Qa (formula 206, 1/Qa = (2.310 + 1.435
    // cos 2P)^1/2). Its speed is the first M1's, T - s + h + p, which the row gives; u is taken
    // less the perigee of V0. The factor is about 1.5 times the true one, which the NOS
    // amplitudes make up for. velmar's 37 keep Schureman's first M1.
    astro("M1", {1, -1, 1, 1, 0}, -1, {}, R::M1_nos, "Schureman 1958 (NOS)"),
    // Schureman's first M1 (A16 + A23 of Table 2; the Dutch analyses' M1): V0 = T - s + h + p
    // - 90, u = -nu - Qu (tan Qu = sin 2P / (2.87 + cos 2P)), the NOS M1's factor. XTide's
    // database builds M7 from it.
    astro("M1-DUTCH", {1, -1, 1, 1, 0}, -1, {0, -1, 0, 0, -1, 0}, R::M1),
    // M1C, Schureman's A71 (the M1 of the moon's third-degree potential): T - s + h,
    // u = xi - nu, f of formula 144.
    astro("M1C", {1, -1, 1, 0, 0}, 0, {1, -1, 0, 0, 0, 0}, R::M1C),
    astro("CHI1 chi1", {1, -1, 3, -1, 0}, -1, {0, -1, 0, 0, 0, 0}, R::J1),
    astro("PI1 pi1", {1, 0, -2, 0, 1}, 1, {}, R::one),
    astro("P1", {1, 0, -1, 0, 0}, 1, {}, R::one),
    astro("S1 S1_KV", {1, 0, 0, 0, 0}, 0, {}, R::one),
    doodson("S1-IOS", {1, 0, 0, 0, 1}, -1, s1_ios_satellites),
    astro("K1", {1, 0, 1, 0, 0}, -1, {0, 0, -1, 0, 0, 0}, R::K1),
    astro("PSI1 psi1", {1, 0, 2, 0, -1}, -1, {}, R::one),
    astro("PHI1 phi1", {1, 0, 3, 0, 0}, -1, {}, R::one),
    astro("THE1 THETA1 theta1", {1, 1, -1, 1, 0}, -1, {0, -1, 0, 0, 0, 0}, R::J1),
    astro("J1", {1, 1, 1, -1, 0}, -1, {0, -1, 0, 0, 0, 0}, R::J1),
    astro("OO1 (OO)1", {1, 2, 1, 0, 0}, -1, {-2, -1, 0, 0, 0, 0}, R::OO1),
    doodson("OO1-IOS", {1, 2, 1, 0, 0}, -1, oo1_ios_satellites),
    doodson("UPS1 ups1 upsilon1", {1, 3, 1, -1, 0}, -1, ups1_satellites),
    // Semidiurnal.
    doodson("OQ2 OQ2_KV", {2, -5, 2, 3, 0}, 0, oq2_satellites),
    doodson("EPS2 EP2 eps2", {2, -5, 4, 1, 0}, 0, eps2_satellites),
    astro("2N2 (2N)2", {2, -4, 2, 2, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("MU2 Mu2 mu2", {2, -4, 4, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("N2", {2, -3, 2, 1, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("NU2 Nu2 nu2", {2, -3, 4, -1, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("GAMMA2 gamma2 GAM2", {2, -2, 0, 2, 0}, 2, {2, -2, 0, 0, 0, 0}, R::M2, foreman),
    doodson("H1 alpha2 ALPHA2", {2, -2, 1, 0, 1}, 2, h1_satellites),
    astro("MA2", {2, -2, 1, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2, foreman),
    astro("M2", {2, -2, 2, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("MB2", {2, -2, 3, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, R::M2, foreman),
    doodson("H2 beta2 BETA2", {2, -2, 3, 0, -1}, 0, h2_satellites),
    astro("LDA2 Lmbda2 LAMBDA2 LAM2 lambda2", {2, -1, 0, 1, 0}, 2, {2, -2, 0, 0, 0, 0}, R::M2),
    astro("L2", {2, -1, 2, -1, 0}, 2, {2, -2, 0, 0, 0, -1}, R::L2),
    astro("3L2", {2, -1, 2, 0, 0}, 2, {2, -2, 0, 0, 0, 0}, R::M2, foreman),
    astro("T2", {2, 0, -1, 0, 1}, 0, {}, R::one),
    astro("S2", {2, 0, 0, 0, 0}, 0, {}, R::one),
    astro("R2", {2, 0, 1, 0, -1}, 2, {}, R::one),
    doodson("R2-IOS", {2, 0, 1, 0, -1}, 2, r2_ios_satellites),
    astro("K2", {2, 0, 2, 0, 0}, 0, {0, 0, 0, -2, 0, 0}, R::K2),
    doodson("ETA2 eta2", {2, 1, 2, -1, 0}, 0, eta2_satellites),
    // KJ2 has eta2's argument, u = -2nu and Schureman's formula 79 for f;
    // the IHO's KJ2 is the same term half a turn away.
    astro("KJ2", {2, 1, 2, -1, 0}, 0, {0, -2, 0, 0, 0, 0}, R::KJ2),
    astro("KJ2-IHO", {2, 1, 2, -1, 0}, 2, {0, -2, 0, 0, 0, 0}, R::KJ2, foreman),
    // Terdiurnal.
    astro("M3", {3, -3, 3, 0, 0}, 0, {3, -3, 0, 0, 0, 0}, R::M3),
    astro("T3", {3, 0, -1, 0, 1}, 0, {}, R::one, foreman),
    astro("S3", {3, 0, 0, 0, 0}, 0, {}, R::one),
    astro("R3", {3, 0, 1, 0, -1}, 2, {}, R::one, foreman),

    // Compound (shallow-water) constituents, named after their members (Foreman's rule: the
    // letters are the members, a number before a letter its multiple, the last number the
    // species; signs chosen so that the species add up).
    compound("M4", "2M2"),
    compound("M6", "3M2"),
    compound("M8", "4M2"),
    compound("S4", "2S2"),
    compound("S6", "3S2"),
    compound("MK3 (MK)3", "M2 + K1"),
    compound("2MK3 (2MK)3", "2M2 - K1"),
    compound("MN4 (MN)4", "M2 + N2"),
    compound("MS4 (MS)4", "M2 + S2"),
    compound("2SM2 (2SM)2", "2S2 - M2"),
    compound("2MK5", "2M2 + K1"),
    compound("2MK6", "2M2 + K2"),
    compound("2MN2", "2M2 - N2"),
    compound("2MN6", "2M2 + N2"),
    compound("2MS6", "2M2 + S2"),
    compound("2NM6", "2N2 + M2"),
    compound("2SK5", "2S2 + K1"),
    compound("2SM6", "2S2 + M2"),
    compound("3MK7", "3M2 + K1"),
    compound("3MN8", "3M2 + N2"),
    compound("3MS2", "3M2 - 2S2"),
    compound("3MS4", "3M2 - S2"),
    compound("3MS8", "3M2 + S2"),
    // KQ1 has the argument of upsilon1 and Schureman's upsilon1 factor (formula 77).
    astro("KQ1", {1, 3, 1, -1, 0}, -1, {-2, -1, 0, 0, 0, 0}, R::OO1),
    compound("M10", "5M2"),
    compound("M12", "6M2"),
    compound("MK4", "M2 + K2"),
    compound("MKS2", "M2 + K2 - S2"),
    compound("MNS2", "M2 + N2 - S2"),
    compound("MO3", "M2 + O1"),
    // MP1 has the argument of tau1 and its factor (formula 76).
    astro("MP1", {1, -2, 3, 0, 0}, -1, {0, -1, 0, 0, 0, 0}, R::J1),
    compound("MPS2", "M2 + P1 - S1"),
    compound("MSK6", "M2 + S2 + K2"),
    compound("MSN2", "M2 + S2 - N2"),
    compound("MSN6", "M2 + S2 + N2"),
    compound("NLK2", "N2 + L2 - K2"),
    compound("NO1", "N2 - O1"),
    compound("OP2", "O1 + P1"),
    compound("KP1", "K2 - P1"),
    compound("TK1", "T2 - K1"),
    compound("RP1", "R2 - P1"),
    compound("SK3", "S2 + K1"),
    compound("SK4", "S2 + K2"),
    compound("SN4", "S2 + N2"),
    compound("SNK6", "S2 + N2 + K2"),
    // SO1, the argument of S2 - O1 with Schureman's factor of the J1 group (formula 76).
    astro("SO1", {1, 2, -1, 0, 0}, -1, {0, -1, 0, 0, 0, 0}, R::J1),
    compound("SO3", "S2 + O1"),
    compound("2PO1", "2P1 - O1"),
    compound("2NS2", "2N2 - S2"),
    compound("MLN2S2", "M2 + L2 + N2 - 2S2"),
    compound("2ML2S2", "2M2 + L2 - 2S2"),
    compound("SKM2", "S2 + K2 - M2"),
    compound("2MS2K2", "2M2 + S2 - 2K2"),
    compound("MKL2S2", "M2 + K2 + L2 - 2S2"),
    compound("M2(KS)2 M2KS2", "M2 + 2K2 - 2S2"),
    compound("2SN(MK)2 2SNMK2", "2S2 + N2 - M2 - K2"),
    compound("2KM(SN)2 2KMSN2", "2K2 + M2 - S2 - N2"),
    compound("NO3", "N2 + O1"),
    compound("2MLS4", "2M2 + L2 - S2"),
    compound("ML4", "M2 + L2"),
    compound("N4", "2N2"),
    compound("SL4", "S2 + L2"),
    compound("MNO5", "M2 + N2 + O1"),
    compound("2MO5", "2M2 + O1"),
    compound("MSK5", "M2 + S2 + K1"),
    compound("2MP5", "2M2 + P1"),
    compound("3MP5", "3M2 - P1"),
    compound("MNK5", "M2 + N2 + K1"),
    compound("2NMLS6", "2N2 + M2 + L2 - S2"),
    compound("MSL6", "M2 + S2 + L2"),
    compound("2ML6", "2M2 + L2"),
    compound("2MNLS6 2MLNS6", "2M2 + N2 + L2 - S2"),
    compound("3MLS6", "3M2 + L2 - S2"),
    compound("2MNO7", "2M2 + N2 + O1"),
    compound("2NMK7", "2N2 + M2 + K1"),
    compound("2MSO7", "2M2 + S2 + O1"),
    compound("MSKO7", "M2 + S2 + K2 + O1"),
    compound("2MSN8", "2M2 + S2 + N2"),
    compound("2(MS)8 2MS8", "2M2 + 2S2"),
    compound("2(MN)8 2MN8", "2M2 + 2N2"),
    compound("2MSL8", "2M2 + S2 + L2"),
    compound("4MLS8", "4M2 + L2 - S2"),
    compound("3ML8", "3M2 + L2"),
    compound("3MK8", "3M2 + K2"),
    compound("2MSK8", "2M2 + S2 + K2"),
    compound("2M2NK9", "2M2 + 2N2 + K1"),
    compound("3MNK9", "3M2 + N2 + K1"),
    compound("4MK9", "4M2 + K1"),
    compound("3MSK9", "3M2 + S2 + K1"),
    compound("4MN10", "4M2 + N2"),
    compound("3MNS10", "3M2 + N2 + S2"),
    compound("4MS10", "4M2 + S2"),
    compound("3MSL10", "3M2 + S2 + L2"),
    compound("3M2S10", "3M2 + 2S2"),
    compound("4MSK11", "4M2 + S2 + K1"),
    compound("4MNS12", "4M2 + N2 + S2"),
    compound("5MS12", "5M2 + S2"),
    compound("4MSL12", "4M2 + S2 + L2"),
    compound("4M2S12", "4M2 + 2S2"),
    compound("3MKS2", "3M2 - K2 - S2"),
    compound("OQ2-HORN OO2", "O1 + Q1"),
    compound("MSK2", "M2 + S2 - K2"),
    compound("MSP2", "M2 + S1 - P1"),
    compound("2MP3", "2M2 - P1"),
    compound("4MS4", "4M2 - 2S2"),
    compound("2MNS4", "2M2 + N2 - S2"),
    compound("2MSK4", "2M2 + S2 - K2"),
    compound("3MN4", "3M2 - N2"),
    compound("2MSN4", "2M2 + S2 - N2"),
    compound("3MK5", "3M2 - K1"),
    compound("3MO5", "3M2 - O1"),
    compound("3MNS6", "3M2 + N2 - S2"),
    compound("4MS6", "4M2 - S2"),
    compound("2MNU6", "2M2 + NU2"),
    compound("3MSK6", "3M2 + S2 - K2"),
    compound("MKNU6", "M2 + K2 + NU2"),
    compound("3MSN6", "3M2 + S2 - N2"),
    // M7 of the Dutch analyses: three M2 and their M1, Schureman's first.
    compound("M7", "3M2 + M1-DUTCH"),
    compound("2MNK8", "2M2 + N2 + K2"),
    compound("2(MS)N10", "2M2 + 2S2 + N2"),
    compound("MNUS2", "M2 + NU2 - S2"),
    compound("2MK2", "2M2 - K2"),
    // 3KM5 as XTide's database forms it: M2 + K2 + K1 (the speed of 3K1 + M2, the
    // argument half a turn from it); its tables follow this to 1e-4 in f.
    compound("3KM5", "M2 + K2 + K1"),
    // M2 + K1 - S1, Kartverket's M(KS)2 (it lists MKS2 beside it).
    compound("M(KS)2", "M2 + K1 - S1"),
    // TICON-4 lists 3N2 beside MKS2 at the same stations; the world database's predictor
    // defines it by MKS2's argument, which is kept here for want of another definition.
    compound("3N2", "M2 + K2 - S2"),
});

// The nodal terms of the yearly tables for one middle instant, in the forms of Schureman's
// tables (1958): the moon's node N and perigee p of the middle instant, the inclination I of
// the moon's orbit to the equator with the obliquity of the ecliptic held at its 1900 value
// (his tables are computed so), and each node factor by his formula with its mean-value
// constant. XTide's database's tables follow these to their last decimal (1e-4 in f); the
// obliquity of the date and the exact means put Mf 0.2 % and OO1 0.4 % off them.
struct NodeTerms {
  double I, nu, xi;  // radians
  double nu_prime;   // K1's nu' (formula 224)
  double nu_second;  // K2's nu'' (2nu'' by formula 232)
  double P;          // p - xi at the middle instant
  double Q, Qu, R;   // the two M1's angles and L2's
  double fM2, fO1, fK1, fOO1, fJ1, fMm, fMf, fK2, fKJ2, fM1C, fM3, fM1, fL2;
  double p, N, p1;  // radians, for the satellites
};

double square(double x) { return x * x; }

NodeTerms node_terms(double middle_day_number) {
  NodeTerms t{};
  const double D = middle_day_number - element_epoch_day;
  t.N = reduce_radians(element_degrees(element_index::N, D) * deg_to_rad);
  t.p = reduce_radians(element_degrees(element_index::p, D) * deg_to_rad);
  t.p1 = reduce_radians(element_degrees(element_index::p1, D) * deg_to_rad);
  // The obliquity of the ecliptic held at its 1900 value, and the inclination of the lunar
  // orbit: Schureman's tables are computed so, and the database's generator after them.
  const double w = element_coefficient[element_index::w][0] * deg_to_rad;
  const double i = element_coefficient[element_index::i][0] * deg_to_rad;
  const LunarIntersection node = lunar_intersection(w, i, t.N);
  t.I = node.I;
  t.nu = node.nu;
  t.xi = node.xi;
  const double sinI = node.sin_I;
  const double I = t.I, nu = t.nu;
  const double sin2I = std::sin(2.0 * I);
  const double sinI2 = square(sinI);
  t.nu_prime = quadrant_atan(sin2I * std::sin(nu), sin2I * std::cos(nu) + 0.3347);  // 224
  t.nu_second =
      quadrant_atan(sinI2 * std::sin(2.0 * nu), sinI2 * std::cos(2.0 * nu) + 0.0727) / 2.0;  // 232
  t.P = t.p - t.xi;
  const double P = t.P;
  const double cos_half = std::cos(I / 2.0), sin_half = std::sin(I / 2.0);
  t.fMm = (2.0 / 3.0 - sinI2) / 0.5021;        // 73
  t.fMf = sinI2 / 0.1578;                      // 74
  t.fO1 = sinI * square(cos_half) / 0.3800;    // 75
  t.fJ1 = sin2I / 0.7214;                      // 76
  t.fOO1 = sinI * square(sin_half) / 0.01640;  // 77
  t.fM2 = square(square(cos_half)) / 0.9154;   // 78
  t.fKJ2 = sinI2 / 0.1565;                     // 79
  t.fM1C = (1.0 - 10.0 * square(sin_half) + 15.0 * square(square(sin_half))) * square(cos_half) /
           0.5873;                                                                            // 144
  t.fM3 = std::pow(cos_half, 6) / 0.8758;                                                     // 149
  t.fK1 = std::sqrt(0.8965 * square(sin2I) + 0.6001 * sin2I * std::cos(nu) + 0.1006);         // 227
  t.fK2 = std::sqrt(19.0444 * square(sinI2) + 2.7702 * sinI2 * std::cos(2.0 * nu) + 0.0981);  // 235
  // L2: 1/Ra and R (formulas 213, 214), f = fM2 / Ra (215).
  const double tan2 = square(std::tan(I / 2.0));
  t.R = quadrant_atan(std::sin(2.0 * P), 1.0 / (6.0 * tan2) - std::cos(2.0 * P));
  t.fL2 = t.fM2 * std::sqrt(1.0 - 12.0 * tan2 * std::cos(2.0 * P) + 36.0 * square(tan2));
  // M1: 1/Qa = (2.310 + 1.435 cos 2P)^1/2 for both forms; the second's Q by tan Q = 0.483
  // tan P, the first's Qu by tan Qu = sin 2P / (2.87 + cos 2P).
  t.fM1 = t.fO1 * std::sqrt(2.310 + 1.435 * std::cos(2.0 * P));
  t.Q = std::atan2(0.483 * std::sin(P), std::cos(P));
  t.Qu = quadrant_atan(std::sin(2.0 * P), 2.87 + std::cos(2.0 * P));
  return t;
}

double astronomical_factor(NodeRule rule, const NodeTerms& t) {
  switch (rule) {
    case R::one:
    case R::compound:
    case R::satellites:
      return 1.0;
    case R::Mm:
      return t.fMm;
    case R::Mf:
      return t.fMf;
    case R::O1:
      return t.fO1;
    case R::J1:
      return t.fJ1;
    case R::OO1:
      return t.fOO1;
    case R::M2:
      return t.fM2;
    case R::KJ2:
      return t.fKJ2;
    case R::M1C:
      return t.fM1C;
    case R::M3:
      return t.fM3;
    case R::M1:
    case R::M1_nos:
      return t.fM1;
    case R::L2:
      return t.fL2;
    case R::K1:
      return t.fK1;
    case R::K2:
      return t.fK2;
  }
  return 1.0;
}

double nodal_angle(const NodalAngles& m, const NodeTerms& t) {
  return m.xi * t.xi + m.nu * t.nu + m.nu_prime * t.nu_prime + m.nu_second * t.nu_second +
         m.Q * t.Qu + m.R * t.R;
}

// Foreman's node factor and angle of a constituent with satellites:
// f e^iu = 1 + sum of ratio e^(i 2pi (dp p + dN N' + dp1 p1 + phase)), N' = -N.
std::pair<double, double> satellite_factor(std::span<const CatalogueSatellite> satellites,
                                           const NodeTerms& t) {
  double re = 1.0, im = 0.0;
  for (const CatalogueSatellite& s : satellites) {
    const double angle = s.dp * t.p - s.dN * t.N + s.dp1 * t.p1 + two_pi * s.phase_cycles;
    re += s.ratio * std::cos(angle);
    im += s.ratio * std::sin(angle);
  }
  return {std::hypot(re, im), std::atan2(im, re)};
}

std::vector<std::string> split_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) names.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// "2M2 + S2 - N2" as members; a malformed text is a fault of the table, found by the tests.
std::vector<CatalogueMember> parse_members(std::string_view text) {
  std::vector<CatalogueMember> members;
  int sign = 1;
  for (const std::string& token : split_names(text)) {
    if (token == "+" || token == "-") {
      sign = token == "+" ? 1 : -1;
      continue;
    }
    std::size_t digits = 0;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits])))
      ++digits;
    const int multiple = digits == 0 ? 1 : std::atoi(token.substr(0, digits).c_str());
    members.push_back({token.substr(digits), sign * multiple});
    sign = 1;
  }
  return members;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Catalogue {
  std::vector<CatalogueConstituent> constituents;
  std::vector<std::vector<std::pair<int, int>>> member_indices;  // (index, multiple)
  std::map<std::string, int, std::less<>> exact;
  std::map<std::string, int, std::less<>> folded;
};

const Catalogue& catalogue() {
  static const Catalogue built = [] {
    Catalogue c;
    for (const Row& row : rows) {
      CatalogueConstituent k;
      k.names = split_names(row.names);
      k.name = k.names.front();
      k.argument = row.argument;
      k.v0_quarter_turns = row.v0_quarter_turns;
      k.u = row.u;
      k.rule = row.rule;
      k.members = parse_members(row.members);
      k.source = row.source;
      k.satellites.assign(row.satellites.begin(), row.satellites.end());
      const int index = static_cast<int>(c.constituents.size());
      for (const std::string& name : k.names) {
        c.exact.emplace(name, index);
        c.folded.emplace(lower(name), index);
      }
      c.constituents.push_back(std::move(k));
    }
    // A compound constituent's argument and V0 constant are its members' combined; members
    // come before the compounds made of them, or are astronomical.
    for (CatalogueConstituent& k : c.constituents) {
      std::vector<std::pair<int, int>> indices;
      if (k.rule == R::compound) {
        DoodsonArgument a{};
        int quarter_turns = 0;
        for (const CatalogueMember& m : k.members) {
          const auto found = c.exact.find(m.name);
          if (found == c.exact.end() ||
              c.constituents[static_cast<std::size_t>(found->second)].rule == R::compound)
            throw std::logic_error("catalogue member not an astronomical constituent: " + m.name);
          const CatalogueConstituent& base =
              c.constituents[static_cast<std::size_t>(found->second)];
          a.T += m.multiple * base.argument.T;
          a.s += m.multiple * base.argument.s;
          a.h += m.multiple * base.argument.h;
          a.p += m.multiple * base.argument.p;
          a.p1 += m.multiple * base.argument.p1;
          quarter_turns += m.multiple * base.v0_quarter_turns;
          indices.emplace_back(found->second, m.multiple);
        }
        k.argument = a;
        k.v0_quarter_turns = quarter_turns;
      }
      c.member_indices.push_back(std::move(indices));
    }
    return c;
  }();
  return built;
}

// The element rates of the 1900 epoch, degrees per hour.
struct ElementRates {
  double s, h, p, p1;
};

ElementRates epoch_rates() {
  return {element_coefficient[element_index::s][1] / hours_per_day,
          element_coefficient[element_index::h][1] / hours_per_day,
          element_coefficient[element_index::p][1] / hours_per_day,
          element_coefficient[element_index::p1][1] / hours_per_day};
}

}  // namespace

std::span<const CatalogueConstituent> catalogue_constituents() { return catalogue().constituents; }

std::optional<int> find_catalogue_constituent(std::string_view name) {
  const Catalogue& c = catalogue();
  if (const auto found = c.exact.find(name); found != c.exact.end()) return found->second;
  if (const auto found = c.folded.find(lower(name)); found != c.folded.end()) return found->second;
  return std::nullopt;
}

double catalogue_speed(int index) {
  const DoodsonArgument& a = catalogue().constituents.at(static_cast<std::size_t>(index)).argument;
  const ElementRates r = epoch_rates();
  return (a.T * mean_sun_speed_degrees + a.s * r.s + a.h * r.h + a.p * r.p + a.p1 * r.p1) *
         deg_to_rad;
}

std::vector<CatalogueFactors> catalogue_factors(double start_day_number, double middle_day_number,
                                                MeanLongitudeTime scale) {
  const Catalogue& c = catalogue();
  // The mean longitudes are those of the instant in universal time by default, as in
  // Schureman's formulas and NOAA's predictions: with them NOAA's published highs and lows at
  // San Francisco and Boston come out to the minute (16 of 16) and Mayport's six-minute
  // heights within NOAA's own rounding (0.29 mm RMS); taken in Terrestrial Time they met 14 of
  // 16 and 0.34 mm.
  double elements_day = start_day_number;
  if (scale == MeanLongitudeTime::terrestrial) {
    const double decimal_year = 2000.0 + (start_day_number - 2451545.0) / 365.25;
    elements_day += delta_t_seconds_of_year(decimal_year) / 86400.0;
  }
  const AstroElements e = compute_elements(elements_day, middle_day_number);
  const NodeTerms t = node_terms(middle_day_number);
  // The mean sun's hour angle is 180 degrees at 00:00 UTC (Julian day numbers end in .5
  // there) and turns 15 degrees an hour.
  const double day_fraction = (start_day_number - 0.5) - std::floor(start_day_number - 0.5);
  const double T0 = pi + two_pi * day_fraction;
  const double s = e.element[element_index::s], h = e.element[element_index::h];
  const double p = e.element[element_index::p], p1 = e.element[element_index::p1];

  const std::size_t n = c.constituents.size();
  std::vector<double> u(n, 0.0);
  std::vector<CatalogueFactors> factors(n);
  // Astronomical constituents first, then the compound ones from their members.
  for (std::size_t k = 0; k < n; ++k) {
    const CatalogueConstituent& row = c.constituents[k];
    const DoodsonArgument& a = row.argument;
    factors[k].speed = catalogue_speed(static_cast<int>(k));
    const double V0 =
        a.T * T0 + a.s * s + a.h * h + a.p * p + a.p1 * p1 + row.v0_quarter_turns * (pi / 2.0);
    if (row.rule == R::satellites) {
      std::tie(factors[k].node_factor, u[k]) = satellite_factor(row.satellites, t);
    } else if (row.rule != R::compound) {
      // The second M1's u is xi - nu + Q less the perigee its row's argument holds.
      u[k] = row.rule == R::M1_nos ? t.xi - t.nu + t.Q - p : nodal_angle(row.u, t);
      factors[k].node_factor = astronomical_factor(row.rule, t);
    }
    factors[k].equilibrium_argument = V0;  // u added below
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (c.constituents[k].rule != R::compound) continue;
    double f = 1.0;
    for (const auto& [member, multiple] : c.member_indices[k]) {
      const std::size_t m = static_cast<std::size_t>(member);
      u[k] += multiple * u[m];
      f *= std::pow(factors[m].node_factor, std::abs(multiple));
    }
    factors[k].node_factor = f;
  }
  for (std::size_t k = 0; k < n; ++k)
    factors[k].equilibrium_argument = reduce_radians(factors[k].equilibrium_argument + u[k]);
  return factors;
}

double catalogue_day_number(int year, int month, int day) {
  // Fliegel and Van Flandern's day count, less half a day for 00:00.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045 - 0.5;
}

std::vector<CatalogueFactors> catalogue_factors_of_year(int year, MeanLongitudeTime scale) {
  const double start = catalogue_day_number(year, 1, 1);
  const double middle = (start + catalogue_day_number(year + 1, 1, 1)) / 2.0;
  return catalogue_factors(start, middle, scale);
}
