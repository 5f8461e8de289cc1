// The 37 harmonic constituents in their fixed order (the order of every station data
// file), with the multipliers of T, s, h, p, p1 that form each one's speed and V0.
#pragma once

#include <array>
#include <string_view>

inline constexpr int constituent_count = 37;

// Arrays over the constituents are indexed 0..36 in table order ("M2" is index 0).
inline constexpr std::array<std::string_view, constituent_count> constituent_names = {
    "M2",  "S2",    "N2",  "K1",    "M4",  "O1",     "M6",  "(MK)3", "S4",     "(MN)4",
    "Nu2", "S6",    "Mu2", "(2N)2", "(OO)1", "Lmbda2", "S1", "M1",    "J1",     "Mm",
    "Ssa", "Sa",    "MSf", "Mf",    "Rho1", "Q1",    "T2",  "R2",    "(2Q)1",  "P1",
    "(2SM)2", "M3", "L2",  "(2MK)3", "K2",  "M8",    "(MS)4"};

// Speeds in degrees per hour from the element rates (degrees per hour) and T' = 15,
// by the speed formulas of the constituent table.
std::array<double, constituent_count> constituent_speeds_degrees(double s_rate, double h_rate,
                                                                 double p_rate, double p1_rate);
