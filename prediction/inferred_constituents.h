// Inferred constituents: minor constituents left at amplitude 0 filled in from the major
// ones, each amplitude a fixed fraction of a reference amplitude and each minus-epoch on
// the straight line through the minus-epochs of two reference constituents.
#pragma once

#include <array>
#include <vector>

#include "harmonic/constituent_table.h"

// Fills, in place, every inferable constituent whose amplitude is exactly 0 when its row
// is reached: seven diurnal ones from O1 and K1, five semidiurnal ones from S2 and M2,
// then L2, (2N)2 and Nu2 from M2 and N2 when N2 was given, else from S2 and M2 together
// with N2 itself. Amplitudes in station units, minus-epochs in degrees (not reduced).
void infer_constituents(std::array<double, constituent_count>& amplitude,
                        std::array<double, constituent_count>& minus_epoch);

// One inference as a relation, for other users of the same ratios (the analysis of
// readings): amplitude(constituent) = amplitude_factor * amplitude(amplitude_reference);
// minus-epoch(constituent) = E(first) + epoch_factor * (E(first) - E(second)).
struct InferenceRelation {
  int constituent;
  double amplitude_factor;
  int amplitude_reference;
  int first;
  int second;
  double epoch_factor;
};
// The relations infer_constituents applies, in its order, for a station whose N2 is given
// (`n2_given`) or not.
std::vector<InferenceRelation> inference_relations(bool n2_given);
