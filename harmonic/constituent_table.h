// The 37 harmonic constituents in their fixed order (the order of every station data
// file), with the multipliers of T, s, h, p, p1 that form each one's speed and V0, the
// combination of nodal angles that forms its u and the node factor formula of its f.
#pragma once

#include <array>
#include <string_view>

inline constexpr int constituent_count = 37;

// Arrays over the constituents are indexed 0..36 in table order ("M2" is index 0).
inline constexpr std::array<std::string_view, constituent_count> constituent_names = {
    "M2",     "S2", "N2",  "K1",     "M4",    "O1",     "M6",   "(MK)3", "S4",    "(MN)4",
    "Nu2",    "S6", "Mu2", "(2N)2",  "(OO)1", "Lmbda2", "S1",   "M1",    "J1",    "Mm",
    "Ssa",    "Sa", "MSf", "Mf",     "Rho1",  "Q1",     "T2",   "R2",    "(2Q)1", "P1",
    "(2SM)2", "M3", "L2",  "(2MK)3", "K2",    "M8",     "(MS)4"};

// Multipliers of the hour angle of the mean sun T and of the mean longitudes s, h, p, p1:
// the speed is the same combination of their rates, V0 of their values.
struct ArgumentMultipliers {
  int T, s, h, p, p1;
};

// u = xi*xi + nu*nu + nu_prime*nu' + nu_second*nu'' + Qu*Qu + R*R (multipliers of the nodal
// angles of the elements).
struct NodalAngleMultipliers {
  int xi, nu, nu_prime, nu_second, Qu, R;
};

// The node factor f of a constituent, as a product of the base factors of Schureman's
// manual (fM2, fO1, fK1, fOO1, fJ1, fMm, fMf, fK2) and the M1 and L2 terms 1/Qa and 1/Ra.
enum class NodeFactorFormula {
  one,
  M2,
  M2_squared,
  M2_cubed,
  M2_fourth,
  M2_three_halves,  // fM2 to the power 1.5 (M3)
  O1,
  K1,
  M2_K1,
  M2_squared_K1,
  OO1,
  M1,  // fO1 / Qa
  J1,
  Mm,
  Mf,
  L2,  // fM2 / Ra
  K2,
};

struct ConstituentRow {
  std::string_view name;
  ArgumentMultipliers argument;
  int v0_quarter_turns;  // constant part of V0, in multiples of 90 degrees
  NodalAngleMultipliers u;
  NodeFactorFormula f;
};

extern const std::array<ConstituentRow, constituent_count> constituent_table;

// Hour angle speed of the mean sun T', degrees per hour.
inline constexpr double mean_sun_speed_degrees = 15.0;

// Speeds in degrees per hour from the element rates (degrees per hour) and T' = 15,
// by the speed formulas of the constituent table.
std::array<double, constituent_count> constituent_speeds_degrees(double s_rate, double h_rate,
                                                                 double p_rate, double p1_rate);

// The combination `m` of T, s, h, p, p1 (values or rates, any one unit), summed in the
// order T, s, h, p, p1.
double combine_arguments(const ArgumentMultipliers& m, double T, double s, double h, double p,
                         double p1);
