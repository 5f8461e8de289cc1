// Minor constituents inferred from the major ones, each case against values worked out
// apart from the program (Python's float arithmetic on the published factors: amplitude
// factor times the reference amplitude; minus-epoch E(first) + epoch factor x (E(first) -
// E(second)) of the group).
#include "prediction/inferred_constituents.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace constituent;

// One constituent of a case. k indexes the amplitude and minus-epoch arrays, and minus_epoch is
// the epoch in degrees with its sign turned.
struct Constant {
  int k;
  double amplitude;
  double minus_epoch;
};

// what names the case in a failure message. want may list constituents that are also in given, to
// show that inference leaves them alone, and those left out of it are not checked.
struct Case {
  std::string what;
  std::vector<Constant> given;
  std::vector<Constant> want;
};

// Works the groups through by number. In the first case J1 is 0.079 x 0.83 = 0.06557 with
// minus-epoch -262.1 + 0.496 x (-262.1 + 245.7) = -270.2344. A given N2 replaces M2 as the
// amplitude reference of L2, so 0.028 x 3.52 = 0.09856 becomes 0.143 x 0.69 = 0.09867.
TEST(InferredConstituents, EachGroupFromItsReferences) {
  const Case cases[] = {
      {"diurnal from O1 and K1",
       {{O1, 0.83, -245.7}, {K1, 1.47, -262.1}},
       {{J1, 0.06557, -270.2344},
        {M1, 0.05893, -253.9},
        {OO1, 0.03569, -278.5},
        {P1, 0.48657, -260.87},
        {Q1, 0.16102, -237.5656},
        {TwoQ1, 0.02158, -229.4312},
        {Rho1, 0.03154, -238.6644},
        {O1, 0.83, -245.7},
        {K1, 1.47, -262.1},
        {K2, 0, 0},  // no semidiurnal references: zeros
        {N2, 0, 0}}},
      {"semidiurnal without N2, which is inferred with its group",
       {{M2, 3.52, -138.4}, {S2, 0.87, -164.2}},
       {{K2, 0.23664, -166.2898},
        {R2, 0.00696, -165.232},
        {T2, 0.05133, -163.168},
        {Lmbda2, 0.02464, -150.3712},
        {Mu2, 0.08448, -112.6},
        {L2, 0.09856, -152.2288},
        {N2, 0.68288, -124.5712},
        {TwoN2, 0.09152, -110.7424},
        {Nu2, 0.13376, -126.4288},
        {J1, 0, 0}}},
      {"given N2: its group from M2 and N2",
       {{M2, 3.52, -138.4}, {S2, 0.87, -164.2}, {N2, 0.69, -112.9}},
       {{L2, 0.09867, -163.9},
        {TwoN2, 0.09177, -87.4},
        {Nu2, 0.13386, -116.317},
        {N2, 0.69, -112.9},
        {K2, 0.23664, -166.2898},
        {Mu2, 0.08448, -112.6}}},
      {"minus-epochs are not reduced",
       {{O1, 0.5, -350.0}, {K1, 0.25, -10.0}},
       {{J1, 0.0395, 158.64},
        {M1, 0.0355, -180.0},
        {OO1, 0.0215, 330.0},
        {P1, 0.08275, -35.5},
        {Q1, 0.097, -518.64},
        {TwoQ1, 0.013, -687.28},
        {Rho1, 0.019, -495.86}}},
      {"given and uninferable constituents stay as they are",
       {{O1, 0.83, -245.7}, {K1, 1.47, -262.1}, {P1, 0.3, -61.5}, {M4, 0, -12}, {Sa, 0.05, -300}},
       {{P1, 0.3, -61.5}, {M4, 0, -12}, {Sa, 0.05, -300}, {J1, 0.06557, -270.2344}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both arrays start from zeros for each case, because a constituent that was not given has
    // amplitude 0 and values left from the case before would count as given.
    std::array<double, constituent_count> amplitude{}, minus_epoch{};
    for (const Constant& g : c.given) {
      amplitude[g.k] = g.amplitude;
      minus_epoch[g.k] = g.minus_epoch;
    }
    // Works in place: the references are read from the same arrays that receive the inferred
    // values.
    infer_constituents(amplitude, minus_epoch);
    for (const Constant& w : c.want) {
      EXPECT_NEAR(amplitude[w.k], w.amplitude, 1e-12) << constituent_names[w.k] << " amplitude";
      // Compared as plain numbers, not modulo 360, so a reduced result fails: OO1 of the fourth
      // case must be -10 + (-10 + 350) = 330 and not -30.
      EXPECT_NEAR(minus_epoch[w.k], w.minus_epoch, 1e-9)
          << constituent_names[w.k] << " minus-epoch";
    }
  }
}

// With every amplitude 0 neither group has references, so nothing may be written into the arrays
// but zeros. The comparison is exact since no rounding can enter.
TEST(InferredConstituents, NoReferencesGiveZeros) {
  std::array<double, constituent_count> amplitude{}, minus_epoch{};
  infer_constituents(amplitude, minus_epoch);
  for (int k = 0; k < constituent_count; ++k) {
    EXPECT_EQ(amplitude[k], 0) << constituent_names[k];
    EXPECT_EQ(minus_epoch[k], 0) << constituent_names[k];
  }
}

}  // namespace
