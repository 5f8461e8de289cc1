// Tests of the constituents' terms computed side by side: the cosine and sine against the
// long double C library, and the terms against the formulas term by term.
#include "harmonic/constituent_terms.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "harmonic/angles.h"

namespace {

// The error of `got` against the exact `want` in units in the last place of a double near
// want (the spacing of doubles at |want|, the smallest normal spacing for zero).
double ulps_off(double got, long double want) {
  const double near = static_cast<double>(want);
  const double spacing = std::nextafter(std::fabs(near), INFINITY) - std::fabs(near);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - want)) / spacing;
}

void expect_within_one_ulp(double theta) {
  const CosSin got = reduced_cos_sin(theta);
  const long double x = theta;
  EXPECT_LE(ulps_off(got.cos_value, std::cos(x)), 1.0) << "cos of " << theta;
  EXPECT_LE(ulps_off(got.sin_value, std::sin(x)), 1.0) << "sin of " << theta;
}

TEST(ReducedCosSin, WithinOneUnitInTheLastPlaceOverTheTurn) {
  std::mt19937_64 random(37);
  std::uniform_real_distribution<double> turn(0.0, 2 * pi);
  for (int i = 0; i < 200000; ++i) expect_within_one_ulp(turn(random));
}

// Where the quadrant changes (odd multiples of pi/4) and where the reduced angle nearly
// vanishes (multiples of pi/2, with the sine or cosine near zero), a few doubles either
// side; and the ends of the turn.
TEST(ReducedCosSin, WithinOneUnitInTheLastPlaceAtQuadrantEdgesAndZeros) {
  for (int eighth = 0; eighth <= 16; ++eighth) {
    double theta = eighth * pi / 4;
    for (int step = 0; step < 4; ++step) theta = std::nextafter(theta, 0.0);
    for (int step = 0; step < 8; ++step, theta = std::nextafter(theta, INFINITY)) {
      if (theta >= 0 && theta < 2 * pi) expect_within_one_ulp(theta);
    }
  }
  for (double theta : {0.0, 1e-300, 1e-20, 1e-8, std::nextafter(2 * pi, 0.0)})
    expect_within_one_ulp(theta);
}

TEST(ConstituentTerms, AgreeWithTheFormulasTermByTerm) {
  PredictionTerms terms;
  for (int k = 0; k < constituent_count; ++k) {
    terms.speed[k] = 0.01 + 0.08 * k;  // radians per hour, about M8's at the top
    terms.phase[k] = 0.37 * k - 5.0;
    terms.amplitude_factor[k] = k % 5 == 4 ? 0.0 : 0.05 + 1.5 / (k + 1);
  }
  for (double t : {0.0, 1.5, -26.25, 32760.0, 1.0e6}) {
    const ConstituentTerms got = constituent_terms(terms, t);
    for (int k = 0; k < constituent_count; ++k) {
      const double speed = terms.speed[k];
      const double a = terms.amplitude_factor[k];
      // The argument is reduce_radians' own double; its cosine and sine in long double.
      const long double theta = reduce_radians(speed * t + terms.phase[k]);
      const long double value = a * std::cos(theta);
      const long double rate = std::sin(theta) * speed * a;
      EXPECT_LE(ulps_off(got.value_term[k], value), 1.5) << "k " << k << " t " << t;
      EXPECT_LE(ulps_off(got.rate_term[k], rate), 2.5) << "k " << k << " t " << t;
      EXPECT_LE(ulps_off(got.acceleration_term[k], speed * speed * value), 3.5)
          << "k " << k << " t " << t;
    }
  }
}

// The loop chosen at start-up and the one for any processor (SSE2, another floor, another
// vector width) give the same doubles, so printed digits do not depend on the machine.
TEST(ConstituentTerms, EqualOnEveryVectorWidth) {
  if (!constituent_terms_wider_loop())
    GTEST_SKIP() << "this processor runs only the portable loop: no wider one to compare with";
  PredictionTerms terms;
  std::mt19937_64 random(1990);
  std::uniform_real_distribution<double> speed(0.0, 1.2), phase(-30.0, 30.0), hours(-1e5, 1e5);
  for (int k = 0; k < constituent_count; ++k) {
    terms.speed[k] = speed(random);
    terms.phase[k] = phase(random);
    terms.amplitude_factor[k] = 0.1 + k;
  }
  for (int i = 0; i < 20000; ++i) {
    const double t = i < 4 ? std::array{0.0, -0.0, 1.0, 32760.0}[i] : hours(random);
    const ConstituentTerms chosen = constituent_terms(terms, t);
    const ConstituentTerms portable = constituent_terms_portable(terms, t);
    for (int k = 0; k < constituent_count; ++k) {
      ASSERT_EQ(chosen.value_term[k], portable.value_term[k]) << "k " << k << " t " << t;
      ASSERT_EQ(chosen.rate_term[k], portable.rate_term[k]) << "k " << k << " t " << t;
      ASSERT_EQ(chosen.acceleration_term[k], portable.acceleration_term[k])
          << "k " << k << " t " << t;
    }
  }
}

}  // namespace
