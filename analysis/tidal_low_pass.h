// Running means of a record on its sampling grid: Godin's tidal low-pass (24, 24 and 25 hour
// running means in turn) that keeps what varies over days and removes the tide, and a single
// running mean of a given span.
#pragma once

#include <vector>

// Godin's 24-24-25 hour filter (Godin 1972, The Analysis of Tides; Emery and Thomson, Data
// Analysis Methods in Physical Oceanography, 5.10) of `values` at `times` (UTC seconds,
// increasing), read back at each reading. The readings are laid on a grid at `step_seconds`
// (gaps empty); each running mean averages the filled points of its window, so a gap or the
// record's ends shorten the window instead of biasing it. Its response is 0 at 1 and 2
// cycles a day and near 0 at the other tidal bands; periods over about four days pass at
// more than 0.8.
std::vector<double> godin_low_pass(const std::vector<double>& times,
                                   const std::vector<double>& values, double step_seconds);

// One running mean of `span_hours` (at least one grid step), the same way.
std::vector<double> running_mean(const std::vector<double>& times,
                                 const std::vector<double>& values, double step_seconds,
                                 double span_hours);
