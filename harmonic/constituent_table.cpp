// The constituent table: for each of the 37 constituents its speed and V0 multipliers,
// nodal angle u and node factor f (after Schureman's manual).
#include "harmonic/constituent_table.h"

namespace {

using F = NodeFactorFormula;

// name, {T, s, h, p, p1}, V0 offset in quarter turns, u {xi, nu, nu', nu'', Qu, R}, f
constexpr std::array<ConstituentRow, constituent_count> rows = {{
    {"M2", {2, -2, 2, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
    {"S2", {2, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"N2", {2, -3, 2, 1, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
    {"K1", {1, 0, 1, 0, 0}, -1, {0, 0, -1, 0, 0, 0}, F::K1},
    {"M4", {4, -4, 4, 0, 0}, 0, {4, -4, 0, 0, 0, 0}, F::M2_squared},
    {"O1", {1, -2, 1, 0, 0}, 1, {2, -1, 0, 0, 0, 0}, F::O1},
    {"M6", {6, -6, 6, 0, 0}, 0, {6, -6, 0, 0, 0, 0}, F::M2_cubed},
    {"(MK)3", {3, -2, 3, 0, 0}, -1, {2, -2, -1, 0, 0, 0}, F::M2_K1},
    {"S4", {4, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"(MN)4", {4, -5, 4, 1, 0}, 0, {4, -4, 0, 0, 0, 0}, F::M2_squared},
    {"Nu2", {2, -3, 4, -1, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
    {"S6", {6, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"Mu2", {2, -4, 4, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
    {"(2N)2", {2, -4, 2, 2, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
    {"(OO)1", {1, 2, 1, 0, 0}, -1, {-2, -1, 0, 0, 0, 0}, F::OO1},
    {"Lmbda2", {2, -1, 0, 1, 0}, 2, {2, -2, 0, 0, 0, 0}, F::M2},
    {"S1", {1, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"M1", {1, -1, 1, 1, 0}, -1, {0, -1, 0, 0, -1, 0}, F::M1},
    {"J1", {1, 1, 1, -1, 0}, -1, {0, -1, 0, 0, 0, 0}, F::J1},
    {"Mm", {0, 1, 0, -1, 0}, 0, {0, 0, 0, 0, 0, 0}, F::Mm},
    {"Ssa", {0, 0, 2, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"Sa", {0, 0, 1, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"MSf", {0, 2, -2, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, F::Mm},
    {"Mf", {0, 2, 0, 0, 0}, 0, {-2, 0, 0, 0, 0, 0}, F::Mf},
    {"Rho1", {1, -3, 3, -1, 0}, 1, {2, -1, 0, 0, 0, 0}, F::O1},
    {"Q1", {1, -3, 1, 1, 0}, 1, {2, -1, 0, 0, 0, 0}, F::O1},
    {"T2", {2, 0, -1, 0, 1}, 0, {0, 0, 0, 0, 0, 0}, F::one},
    {"R2", {2, 0, 1, 0, -1}, 2, {0, 0, 0, 0, 0, 0}, F::one},
    {"(2Q)1", {1, -4, 1, 2, 0}, 1, {2, -1, 0, 0, 0, 0}, F::O1},
    {"P1", {1, 0, -1, 0, 0}, 1, {0, 0, 0, 0, 0, 0}, F::one},
    {"(2SM)2", {2, 2, -2, 0, 0}, 0, {-2, 2, 0, 0, 0, 0}, F::M2},
    {"M3", {3, -3, 3, 0, 0}, 0, {3, -3, 0, 0, 0, 0}, F::M2_three_halves},
    {"L2", {2, -1, 2, -1, 0}, 2, {2, -2, 0, 0, 0, -1}, F::L2},
    {"(2MK)3", {3, -4, 3, 0, 0}, 1, {4, -4, 1, 0, 0, 0}, F::M2_squared_K1},
    {"K2", {2, 0, 2, 0, 0}, 0, {0, 0, 0, -2, 0, 0}, F::K2},
    {"M8", {8, -8, 8, 0, 0}, 0, {8, -8, 0, 0, 0, 0}, F::M2_fourth},
    {"(MS)4", {4, -2, 2, 0, 0}, 0, {2, -2, 0, 0, 0, 0}, F::M2},
}};

// Compares the rows with constituent_names index by index, during compilation. The named indices
// in namespace constituent are derived from constituent_names, while the multipliers are read from
// the rows, so two swapped rows would otherwise compile and give one constituent the speed of
// another. A row left out fails as well: the array's last element would then have an empty name.
constexpr bool names_match() {
  for (int k = 0; k < constituent_count; ++k) {
    if (rows[k].name != constituent_names[k]) return false;
  }
  return true;
}
static_assert(names_match(), "constituent table rows out of the order of constituent_names");

}  // namespace

// The extern declaration in the header gives this const array external linkage; without it the
// name would be local to this file. The initializer is a constant expression, so the table is
// filled before any dynamic initialization reads it.
const std::array<ConstituentRow, constituent_count> constituent_table = rows;

// Neither v0_quarter_turns nor u enters the sum, so a V0 formed from values still needs its
// quarter turns added. The result is not reduced to one turn and can be negative.
double combine_arguments(const ArgumentMultipliers& m, double T, double s, double h, double p,
                         double p1) {
  // The additions run left to right; regrouping them could change the last bits of the result.
  return m.T * T + m.s * s + m.h * h + m.p * p + m.p1 * p1;
}

std::array<double, constituent_count> constituent_speeds_degrees(double s_rate, double h_rate,
                                                                 double p_rate, double p1_rate) {
  std::array<double, constituent_count> speed{};
  for (int k = 0; k < constituent_count; ++k) {
    // The quarter-turn offset is constant in time and so adds nothing to a speed. With s_rate
    // 0.5490165 and h_rate 0.0410686, M2 gives 2*15 - 2*0.5490165 + 2*0.0410686 = 28.9841042,
    // while S2 is 30 whatever the rates. These are degrees, whereas ConstituentFactors::speed
    // holds radians.
    speed[k] = combine_arguments(constituent_table[k].argument, mean_sun_speed_degrees, s_rate,
                                 h_rate, p_rate, p1_rate);
  }
  return speed;
}
