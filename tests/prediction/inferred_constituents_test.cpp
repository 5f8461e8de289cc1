// Minor constituents inferred from the major ones.
#include "prediction/inferred_constituents.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

using namespace constituent;

struct Constants {
  std::array<double, constituent_count> amplitude{};
  std::array<double, constituent_count> minus_epoch{};
  void set(int k, double a, double e) {
    amplitude[k] = a;
    minus_epoch[k] = e;
  }
};

struct Want {
  int k;
  double amplitude;
  double minus_epoch;
};

void expect_constants(const Constants& got, std::initializer_list<Want> wants) {
  for (const Want& w : wants) {
    EXPECT_NEAR(got.amplitude[w.k], w.amplitude, 1e-12) << constituent_names[w.k] << " amplitude";
    EXPECT_NEAR(got.minus_epoch[w.k], w.minus_epoch, 1e-9)
        << constituent_names[w.k] << " minus-epoch";
  }
}

TEST(InferredConstituents, DiurnalFromO1AndK1) {
  Constants c;
  c.set(O1, 1.0, -100.0);
  c.set(K1, 2.0, -60.0);
  infer_constituents(c.amplitude, c.minus_epoch);
  expect_constants(c, {{J1, 0.079, -40.16},
                       {M1, 0.071, -80},
                       {OO1, 0.043, -20},
                       {P1, 0.662, -63},
                       {Q1, 0.194, -119.84},
                       {TwoQ1, 0.026, -139.68},
                       {Rho1, 0.038, -117.16},
                       {O1, 1.0, -100.0},
                       {K1, 2.0, -60.0}});
}

TEST(InferredConstituents, SemidiurnalWithoutN2InfersN2Too) {
  Constants c;
  c.set(M2, 1.0, -200.0);
  c.set(S2, 0.5, -230.0);
  infer_constituents(c.amplitude, c.minus_epoch);
  expect_constants(c, {{K2, 0.136, -232.43},
                       {R2, 0.004, -231.2},
                       {T2, 0.0295, -228.8},
                       {Lmbda2, 0.007, -213.92},
                       {Mu2, 0.024, -170},
                       {L2, 0.028, -216.08},
                       {N2, 0.194, -183.92},
                       {TwoN2, 0.026, -167.84},
                       {Nu2, 0.038, -186.08}});
}

TEST(InferredConstituents, GivenN2InfersItsGroupFromM2AndN2) {
  Constants c;
  c.set(M2, 1.0, -200.0);
  c.set(S2, 0.5, -230.0);
  c.set(N2, 0.2, -180.0);
  infer_constituents(c.amplitude, c.minus_epoch);
  expect_constants(c, {{L2, 0.0286, -220},
                       {TwoN2, 0.0266, -160},
                       {Nu2, 0.0388, -182.68},
                       {N2, 0.2, -180.0},
                       {K2, 0.136, -232.43}});
}

TEST(InferredConstituents, GivenConstituentsAndUninferableOnesStay) {
  Constants c;
  c.set(O1, 1.0, -100.0);
  c.set(K1, 2.0, -60.0);
  c.set(P1, 0.3, -61.5);    // given by the user
  c.set(M4, 0.0, -12.0);    // not inferable: left as it is
  c.set(Sa, 0.05, -300.0);  // not inferable
  infer_constituents(c.amplitude, c.minus_epoch);
  expect_constants(c, {{P1, 0.3, -61.5}, {M4, 0, -12.0}, {Sa, 0.05, -300.0}, {J1, 0.079, -40.16}});
}

TEST(InferredConstituents, NoReferencesGiveZeros) {
  Constants c;
  infer_constituents(c.amplitude, c.minus_epoch);
  for (int k = 0; k < constituent_count; ++k) {
    EXPECT_EQ(c.amplitude[k], 0) << constituent_names[k];
    EXPECT_EQ(c.minus_epoch[k], 0) << constituent_names[k];
  }
}

TEST(InferredConstituents, EpochsAreNotReduced) {
  Constants c;
  c.set(O1, 1.0, -350.0);
  c.set(K1, 1.0, -10.0);  // D1 = 340
  infer_constituents(c.amplitude, c.minus_epoch);
  expect_constants(c, {{OO1, 0.043, 330.0}, {TwoQ1, 0.026, -10 - 1.992 * 340}});
}

}  // namespace
