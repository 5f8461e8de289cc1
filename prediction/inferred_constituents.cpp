#include "prediction/inferred_constituents.h"

#include <span>

namespace {

using namespace constituent;

// One inferred constituent: amplitude = amplitude_factor * A(amplitude_reference);
// minus-epoch = E(first) + epoch_factor * (E(first) - E(second)) of its group.
struct InferenceRow {
  int constituent;
  double amplitude_factor;
  int amplitude_reference;
  double epoch_factor;
};

// A group: its two reference constituents and its rows, applied in order. The factors are
// the published three-decimal values, used as written (each epoch factor is, to three
// decimals, (speed - speed of first) / (speed of first - speed of second), except M1's
// -0.5, which puts M1 midway between K1 and O1).
struct InferenceGroup {
  int first;
  int second;
  std::span<const InferenceRow> rows;
};

// clang-format off
// Columns: constituent, amplitude factor, amplitude reference, epoch factor.
constexpr InferenceRow diurnal_rows[] = {
    {J1,     0.079, O1,  0.496},
    {M1,     0.071, O1, -0.5},
    {OO1,    0.043, O1,  1.0},
    {P1,     0.331, K1, -0.075},
    {Q1,     0.194, O1, -1.496},
    {TwoQ1,  0.026, O1, -1.992},
    {Rho1,   0.038, O1, -1.429},
};
constexpr InferenceRow semidiurnal_rows[] = {
    {K2,     0.272, S2,  0.081},
    {R2,     0.008, S2,  0.04},
    {T2,     0.059, S2, -0.04},
    {Lmbda2, 0.007, M2, -0.536},
    {Mu2,    0.024, M2, -2.0},
};
// Used when N2 was not given: N2 and its group from S2 and M2.
constexpr InferenceRow n2_group_from_s2_rows[] = {
    {L2,     0.028, M2, -0.464},
    {N2,     0.194, M2, -1.536},
    {TwoN2,  0.026, M2, -2.072},
    {Nu2,    0.038, M2, -1.464},
};
// Used when N2 was given: its group from M2 and N2.
constexpr InferenceRow n2_group_from_n2_rows[] = {
    {L2,     0.143, N2,  1.0},
    {TwoN2,  0.133, N2, -2.0},
    {Nu2,    0.194, N2, -0.866},
};
// clang-format on

}  // namespace

void infer_constituents(std::array<double, constituent_count>& amplitude,
                        std::array<double, constituent_count>& minus_epoch) {
  // The references as they were before the first change; every formula uses these copies.
  const std::array<double, constituent_count> A = amplitude;
  const std::array<double, constituent_count> E = minus_epoch;

  const InferenceGroup groups[] = {
      {K1, O1, diurnal_rows},
      {S2, M2, semidiurnal_rows},
      A[N2] == 0 ? InferenceGroup{S2, M2, n2_group_from_s2_rows}
                 : InferenceGroup{M2, N2, n2_group_from_n2_rows},
  };
  for (const InferenceGroup& group : groups) {
    double D = E[group.first] - E[group.second];
    for (const InferenceRow& row : group.rows) {
      if (amplitude[row.constituent] != 0) continue;  // given by the user: kept
      amplitude[row.constituent] = row.amplitude_factor * A[row.amplitude_reference];
      minus_epoch[row.constituent] = E[group.first] + row.epoch_factor * D;
    }
  }
}

std::vector<InferenceRelation> inference_relations(bool n2_given) {
  const InferenceGroup groups[] = {
      {K1, O1, diurnal_rows},
      {S2, M2, semidiurnal_rows},
      n2_given ? InferenceGroup{M2, N2, n2_group_from_n2_rows}
               : InferenceGroup{S2, M2, n2_group_from_s2_rows},
  };
  std::vector<InferenceRelation> relations;
  for (const InferenceGroup& group : groups)
    for (const InferenceRow& row : group.rows)
      relations.push_back({row.constituent, row.amplitude_factor, row.amplitude_reference,
                           group.first, group.second, row.epoch_factor});
  return relations;
}
