#include "analysis/rayleigh_selection.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The constituents in order of importance. The astronomical ones follow their equilibrium
// amplitudes (Cartwright and Tayler 1971; M2 0.908, K1 0.531, S2 0.423, O1 0.377, P1 0.176,
// N2 0.174, K2 0.115, Q1 0.072, Mf 0.078 ...), the long-period ones where the seasonal
// variation of real records puts them; the shallow-water and compound ones come after, by
// the size they usually reach in harbours (M4 first).
constexpr std::string_view priority_names[] = {
    "M2",    "K1",    "S2",     "O1",     "P1",   "N2",     "K2",   "Q1",    "Sa",    "Ssa",
    "Mf",    "Mm",    "Nu2",    "L2",     "J1",   "M1",     "OO1",  "(OO)1", "Mu2",   "2N2",
    "(2N)2", "T2",    "Lam2",   "Lmbda2", "LDA2", "Rho1",   "RHO1", "2Q1",   "(2Q)1", "S1",
    "MSf",   "R2",    "M3",     "M4",     "MS4",  "(MS)4",  "MN4",  "(MN)4", "M6",    "S4",
    "MK3",   "(MK)3", "2MK3",   "(2MK)3", "2SM2", "(2SM)2", "M8",   "S6",    "MK4",   "SK4",
    "2MS6",  "2MN6",  "MSN2",   "MNS2",   "SO1",  "SO3",    "MO3",  "SK3",   "2SK5",  "3MK7",
    "MSN6",  "2SM6",  "MSK6",   "3MS8",   "SN4",  "MSM",    "MSQM", "MTM",   "2SK2",  "SIG1",
    "Sig1",  "TAU1",  "Tau1",   "BET1",   "Bet1", "CHI1",   "Chi1", "PI1",   "Pi1",   "PHI1",
    "Phi1",  "THE1",  "Theta1", "PSI1",   "Psi1", "ALP1",   "UPS1", "Ups1",  "EPS2",  "Eps2",
    "ETA2",  "Eta2",  "MKS2",   "2MK5",   "2MK6", "2MO5",   "3MK5", "3MO5",  "M5",    "S3",
    "M7",    "M10",   "M12",    "MO1",    "NO1",  "KQ1",    "OQ2",  "MA2",   "MB2",   "MS2",
    "MN2"};

}  // namespace

std::vector<int> constituents_by_priority(const ConstituentSource& source) {
  std::vector<int> order;
  std::vector<bool> placed(source.constituents.size(), false);
  for (std::string_view name : priority_names) {
    const int k = constituent_position(source, name);
    if (k >= 0 && !placed[static_cast<std::size_t>(k)]) {
      order.push_back(k);
      placed[static_cast<std::size_t>(k)] = true;
    }
  }
  for (std::size_t k = 0; k < source.constituents.size(); ++k)
    if (!placed[k]) order.push_back(static_cast<int>(k));
  return order;
}

RayleighChoice rayleigh_choice(const ConstituentSource& source, const std::vector<int>& candidates,
                               double length_hours, double step_hours, double rayleigh) {
  RayleighChoice choice;
  const double least_separation = rayleigh / length_hours;  // cycles per hour
  const double nyquist = 0.5 / step_hours;                  // cycles per hour
  std::vector<double> kept_frequencies = {0.0};             // the mean
  for (int k : candidates) {
    const double frequency =
        source.constituents[static_cast<std::size_t>(k)].speed_degrees_per_hour / 360.0;
    bool separate = frequency < nyquist;
    for (double f : kept_frequencies)
      if (std::abs(frequency - f) < least_separation) separate = false;
    if (separate) {
      choice.kept.push_back(k);
      kept_frequencies.push_back(frequency);
    } else {
      choice.dropped.push_back(k);
    }
  }
  return choice;
}
