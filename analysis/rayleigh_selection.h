// The Rayleigh criterion: which constituents a record of a given length can tell apart, taken
// in order of their importance, each kept when its frequency lies at least R / length from
// the frequency of every one kept before it (and of the mean, at frequency 0).
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_constituents.h"

// The constituents the Rayleigh rule considers, in the order it considers them: those of the
// source on the priority list (the astronomical constituents by their equilibrium
// amplitudes, after Cartwright and Tayler 1971, then the shallow-water ones by their usual
// size), some 90 of the catalogue's; any other is fitted only when named.
std::vector<int> constituents_by_priority(const ConstituentSource& source);

struct RayleighChoice {
  std::vector<int> kept;     // positions in the source, in the order considered
  std::vector<int> dropped;  // too close to a kept one, or above the Nyquist frequency
};

// `length_hours` the record's length (its span plus one sampling interval), `step_hours`
// its sampling interval (constituents above half its frequency are dropped), `rayleigh`
// the factor R.
RayleighChoice rayleigh_choice(const ConstituentSource& source, const std::vector<int>& candidates,
                               double length_hours, double step_hours, double rayleigh);
