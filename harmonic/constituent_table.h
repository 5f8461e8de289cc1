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

// The table index of a constituent by its name, found at compile time: a name not in the
// table is not a constant expression, so a misspelt index does not compile.
consteval int constituent_index(std::string_view name) {
  for (int k = 0; k < constituent_count; ++k) {
    if (constituent_names[k] == name) return k;
  }
  throw "no constituent of that name";
}

// Named indices into arrays over the constituents. Names that are not identifiers are
// spelt out: MK3 is (MK)3, TwoN2 (2N)2, OO1 (OO)1, TwoSM2 (2SM)2 and so on.
namespace constituent {
inline constexpr int M2 = constituent_index("M2");
inline constexpr int S2 = constituent_index("S2");
inline constexpr int N2 = constituent_index("N2");
inline constexpr int K1 = constituent_index("K1");
inline constexpr int M4 = constituent_index("M4");
inline constexpr int O1 = constituent_index("O1");
inline constexpr int M6 = constituent_index("M6");
inline constexpr int MK3 = constituent_index("(MK)3");
inline constexpr int S4 = constituent_index("S4");
inline constexpr int MN4 = constituent_index("(MN)4");
inline constexpr int Nu2 = constituent_index("Nu2");
inline constexpr int S6 = constituent_index("S6");
inline constexpr int Mu2 = constituent_index("Mu2");
inline constexpr int TwoN2 = constituent_index("(2N)2");
inline constexpr int OO1 = constituent_index("(OO)1");
inline constexpr int Lmbda2 = constituent_index("Lmbda2");
inline constexpr int S1 = constituent_index("S1");
inline constexpr int M1 = constituent_index("M1");
inline constexpr int J1 = constituent_index("J1");
inline constexpr int Mm = constituent_index("Mm");
inline constexpr int Ssa = constituent_index("Ssa");
inline constexpr int Sa = constituent_index("Sa");
inline constexpr int MSf = constituent_index("MSf");
inline constexpr int Mf = constituent_index("Mf");
inline constexpr int Rho1 = constituent_index("Rho1");
inline constexpr int Q1 = constituent_index("Q1");
inline constexpr int T2 = constituent_index("T2");
inline constexpr int R2 = constituent_index("R2");
inline constexpr int TwoQ1 = constituent_index("(2Q)1");
inline constexpr int P1 = constituent_index("P1");
inline constexpr int TwoSM2 = constituent_index("(2SM)2");
inline constexpr int M3 = constituent_index("M3");
inline constexpr int L2 = constituent_index("L2");
inline constexpr int TwoMK3 = constituent_index("(2MK)3");
inline constexpr int K2 = constituent_index("K2");
inline constexpr int M8 = constituent_index("M8");
inline constexpr int MS4 = constituent_index("(MS)4");
}  // namespace constituent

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
