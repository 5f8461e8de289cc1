// The catalogue of every tidal constituent the station databases use: one table row per
// constituent, its names, its Doodson numbers or its composition from other constituents and
// its node-factor rule, with the speed, equilibrium argument V0+u and node factor f of each
// for any instants.
//
// velmar's 37 constituents keep their own table (harmonic/constituent_table.h) and their own
// code path; the catalogue is the set the command-line tools predict with.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a constituent's node factor f and nodal angle u are formed. The astronomical rules are
// Schureman's (Manual of Harmonic Analysis and Prediction of Tides, 1958) in the forms of his
// tables: each formula with its mean-value constant, the obliquity of the ecliptic held at its
// 1900 value. `satellites` is Foreman's (Manual for Tidal Heights Analysis and Prediction,
// 1977) for the constituents Schureman has no formula for; `compound` takes f and u from the
// members (Foreman: f the product of the members' f to the power |n|, u the sum of n times the
// members' u).
enum class NodeRule {
  one,         // solar constituents: f = 1, u = 0
  Mm,          // formula 73
  Mf,          // formula 74
  O1,          // formula 75
  J1,          // formula 76
  OO1,         // formula 77
  M2,          // formula 78
  KJ2,         // formula 79
  M1C,         // formula 144
  M3,          // formula 149
  M1,          // Schureman's first M1 (formula 207): fO1 / Qa with u of Qu
  L2,          // formula 215: fM2 / Ra
  K1,          // formula 227
  K2,          // formula 235
  M1_nos,      // Schureman's second M1, as NOS uses it (formula 206): fO1 / Qa with u of Q
  satellites,  // Foreman's satellites: f e^iu = 1 + sum of the satellites' phasors
  compound,    // from the members
};

// One satellite of a constituent (Foreman 1977): its argument differs from the main
// term's by dp p + dN N' + dp1 p1 + phase (N' = -N, Foreman's convention), and its amplitude is
// `ratio` times the main term's.
struct CatalogueSatellite {
  int dp, dN, dp1;
  double phase_cycles;
  double ratio;
};

// Multipliers of the hour angle of the mean sun T and the mean longitudes s, h, p, p1
// (Schureman's form of the argument: M2 is 2T - 2s + 2h).
struct DoodsonArgument {
  int T, s, h, p, p1;
};

// u = xi*xi + nu*nu + nu_prime*nu' + nu_second*nu'' + Q*Qu + R*R in Schureman's angles
// (nu_second multiplies nu'', so K2's -2nu'' is nu_second = -2; Q multiplies the first M1's
// Qu, R L2's R).
struct NodalAngles {
  int xi, nu, nu_prime, nu_second, Q, R;
};

// One member of a compound constituent: `multiple` times the constituent `name`.
struct CatalogueMember {
  std::string name;
  int multiple = 0;
};

// One constituent of the catalogue, as its table row gives it.
struct CatalogueConstituent {
  std::string name;                // the catalogue's name (XTide's spelling where it has one)
  std::vector<std::string> names;  // every name the sources use, `name` first
  DoodsonArgument argument{};      // of the constituent itself, also for a compound one
  int v0_quarter_turns = 0;        // constant part of V0, in multiples of 90 degrees
  NodalAngles u{};                 // astronomical rules only
  NodeRule rule = NodeRule::one;
  std::vector<CatalogueMember> members;        // compound only
  std::vector<CatalogueSatellite> satellites;  // `satellites` rule only
  std::string_view source;                     // "Schureman 1958", "Foreman 1977", ...
};

// Every constituent of the catalogue, in table order; an index into it names a constituent.
std::span<const CatalogueConstituent> catalogue_constituents();

// The index of the constituent one of whose names is `name`: an exact spelling first, then
// the spelling without regard to case. Nothing for a name the catalogue does not define.
std::optional<int> find_catalogue_constituent(std::string_view name);

// Speed in radians per hour: the combination of the element rates of the 1900 epoch (the
// standard speeds, the same for every year).
double catalogue_speed(int index);

// The speed, the equilibrium argument and the node factor of one constituent.
struct CatalogueFactors {
  double speed = 0;                 // radians per hour
  double equilibrium_argument = 0;  // V0+u, radians in [0, 2pi)
  double node_factor = 1;           // f
};

// The time scale V0's mean longitudes of the moon and sun are taken in. NOAA takes them in
// universal time, as Schureman's formulas are written, and its published predictions follow
// only from that; xtide-data's yearly tables were made with them in Terrestrial Time (UTC +
// Delta T, 69 s in 2026: 0.02 degree of M2's V0, more as Delta T grows). The hour angle of
// the mean sun is universal time's in both.
enum class MeanLongitudeTime { universal, terrestrial };

// Every constituent's factors, indexed as the catalogue: V0 at the instant `start_day_number`
// (a Julian day number in UTC, any time of day), u and f at `middle_day_number`.
std::vector<CatalogueFactors> catalogue_factors(
    double start_day_number, double middle_day_number,
    MeanLongitudeTime scale = MeanLongitudeTime::universal);

// The published yearly convention (NOAA's tables, XTide): V0+u at 00:00 UTC of 1 January of
// `year` (Gregorian), f and u at the middle of the year.
std::vector<CatalogueFactors> catalogue_factors_of_year(
    int year, MeanLongitudeTime scale = MeanLongitudeTime::universal);

// The Julian day number of 00:00 UTC of a Gregorian date.
double catalogue_day_number(int year, int month, int day);
