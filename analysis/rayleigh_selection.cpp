#include "analysis/rayleigh_selection.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "analysis/tidal_analysis.h"

namespace {

// The constituents in order of importance. The astronomical ones follow their equilibrium
// amplitudes (Cartwright and Tayler 1971; M2 0.908, K1 0.531, S2 0.423, O1 0.377, P1 0.176,
// N2 0.174, K2 0.115, Q1 0.072, Mf 0.078 ...), the long-period ones where the seasonal
// variation of real records puts them; the shallow-water and compound ones come after, by
// the size they usually reach in harbours (M4 first).
constexpr std::string_view priority_names[] = {
    // astronomical, by equilibrium amplitude
    "M2", "K1", "S2", "O1", "P1", "N2", "K2", "Q1", "SA", "SSA", "MF", "MM", "NU2", "L2", "J1",
    "M1", "OO1", "MU2", "2N2", "T2", "LDA2", "RHO1", "2Q1", "S1", "MSF", "R2", "M3", "SIG1", "PI1",
    "PHI1", "THE1", "PSI1", "TAU1", "BET1", "CHI1", "ALP1", "UPS1", "EPS2", "ETA2",
    // shallow-water and compound, by their usual size
    "M4", "MS4", "MN4", "M6", "S4", "MK3", "2MK3", "2SM2", "M8", "S6", "MK4", "SK4", "2MS6", "2MN6",
    "MSN2", "MNS2", "MKS2", "SN4", "SO1", "SO3", "MO3", "SK3", "2SK5", "2MK5", "3MK7", "MSN6",
    "2SM6", "MSK6", "3MS8"};

}  // namespace

std::vector<int> constituents_by_priority(const ConstituentSource& source) {
  std::vector<int> order;
  std::vector<bool> placed(source.constituents.size(), false);
  for (std::string_view name : priority_names) {
    const int k = find_constituent(source, std::string(name));
    if (k >= 0 && !placed[static_cast<std::size_t>(k)]) {
      order.push_back(k);
      placed[static_cast<std::size_t>(k)] = true;
    }
  }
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
