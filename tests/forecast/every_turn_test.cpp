// Every turn of a curve: two turns inside one sampling step, and every turn of random
// curves against a second, dense method (the rate's sign every 3.6 seconds).
#include "forecast/every_turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "harmonic/constituent_catalogue.h"

namespace {

struct Wave {
  double amplitude, speed, phase;  // units, radians per hour, radians
};

CurveAt sum_of(const std::vector<Wave>& waves) {
  return [waves](double t) {
    PredictionSample s;
    for (const Wave& w : waves) {
      const double x = w.speed * t + w.phase;
      s.tide_value += w.amplitude * std::cos(x);
      s.tide_rate -= w.amplitude * w.speed * std::sin(x);
      s.tide_acceleration -= w.amplitude * w.speed * w.speed * std::cos(x);
    }
    return s;
  };
}

// The series of the same sum, for the search's faster closing in.
CurveSeriesAt series_of(const std::vector<Wave>& waves, double sum_at_zero_value = 0) {
  std::vector<double> amplitude, speed, phase;
  for (const Wave& w : waves) {
    amplitude.push_back(w.amplitude);
    speed.push_back(w.speed);
    phase.push_back(w.phase);
  }
  const CosineSeriesTerms terms = cosine_series_terms(amplitude.data(), speed.data(), phase.data(),
                                                      amplitude.size(), turn_series_radius);
  return [=](double center, double radius, CurveSeries& s) {
    if (radius > terms.radius) {
      s.radius = -1;
      return;
    }
    series_of_cosines(terms, center, s);
    s.sum_at_zero_value = sum_at_zero_value;
  };
}

// The search by the series lands on the same doubles as the search by the curve alone.
void expect_same_turns(const std::vector<CurveTurn>& by_series,
                       const std::vector<CurveTurn>& by_curve) {
  ASSERT_EQ(by_series.size(), by_curve.size());
  for (std::size_t i = 0; i < by_curve.size(); ++i) {
    EXPECT_EQ(by_series[i].hours, by_curve[i].hours) << i;
    EXPECT_EQ(by_series[i].maximum, by_curve[i].maximum) << i;
    EXPECT_EQ(by_series[i].sample.tide_value, by_curve[i].sample.tide_value) << i;
  }
}

// M2 of 1 unit on a slow wave whose rate nearly cancels M2's greatest fall: the rate
// k - A w sin(w t) has two roots 2 sqrt(2 eps) / w apart around w t = pi/2 (eps = 1e-5, so
// 64 seconds apart, both in one 0.1-hour step), a wiggle of about 1e-8 units.
TEST(EveryTurn, FindsTwoTurnsInsideOneSamplingStep) {
  const double w = 28.9841042 * M_PI / 180;    // M2
  const double slow = 0.0410686 * M_PI / 180;  // Sa
  const double k = w * (1 - 1e-5);
  // B cos(slow t + phi) with rate k at t near pi/(2w): -B slow sin(...) = k, sin = -1.
  const double t0 = M_PI / 2 / w;
  const std::vector<Wave> waves = {{1.0, w, 0.0}, {k / slow, slow, -M_PI / 2 - slow * t0}};
  // The grid starts half a step off t0, so that both roots lie inside one step.
  const std::vector<CurveTurn> turns = every_turn(sum_of(waves), t0 - 1.05, t0 + 1);
  ASSERT_EQ(turns.size(), 2u);
  expect_same_turns(
      every_turn(sum_of(waves), t0 - 1.05, t0 + 1, turn_sampling_hours, nullptr, series_of(waves)),
      turns);
  const double apart = 2 * std::sqrt(2 * 1e-5) / w;
  EXPECT_NEAR(turns[1].hours - turns[0].hours, apart, 1e-4);
  EXPECT_LT(turns[1].hours - turns[0].hours, turn_sampling_hours);
  EXPECT_TRUE(turns[0].maximum);
  EXPECT_FALSE(turns[1].maximum);
  EXPECT_GT(turns[0].sample.tide_value, turns[1].sample.tide_value);
}

// Fifteen random curves of 40 catalogue constituents (amplitudes from 1 unit down to 1e-4)
// over 5 days, each with one planted pair of turns inside one sampling step: at one of the rate's
// extrema a slow wave shifts the rate so that the extremum pokes through 0 by a random
// fraction of what two turns within 0.1 hour need. Every sign change of the rate on a
// 3.6-second grid is a turn of the search within one grid step, and every turn of the search
// is such a sign change, except two turns closer than one grid step, which the grid cannot
// see.
TEST(EveryTurn, AgreesWithTheRateSignOnADenseGrid) {
  const auto catalogue = catalogue_constituents();
  std::mt19937 random(20270104);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<std::size_t> any(0, catalogue.size() - 1);
  const double slow = 0.0410686 * M_PI / 180;  // Sa
  const double to = 5 * 24, grid = 0.001;
  int turns_seen = 0, pairs_in_one_step = 0;
  for (int curve_number = 0; curve_number < 15; ++curve_number) {
    std::vector<Wave> waves;
    for (int n = 0; n < 40; ++n) {
      const int k = static_cast<int>(any(random));
      waves.push_back(
          {std::pow(10.0, -4 * unit(random)), catalogue_speed(k), 2 * M_PI * unit(random)});
    }
    // The rate's extrema on the grid (where the acceleration changes sign), one of them
    // chosen; its jerk (the acceleration's rate) by a central difference.
    const CurveAt unplanted = sum_of(waves);
    std::vector<double> extrema;
    for (double t = 1; t < to - 1; t += 0.01)
      if ((unplanted(t).tide_acceleration > 0) != (unplanted(t + 0.01).tide_acceleration > 0))
        extrema.push_back(t + 0.005);
    ASSERT_FALSE(extrema.empty());
    const double te =
        extrema[static_cast<std::size_t>(unit(random) * static_cast<double>(extrema.size())) %
                extrema.size()];
    const double re = unplanted(te).tide_rate;
    const double jerk =
        (unplanted(te + 1e-3).tide_acceleration - unplanted(te - 1e-3).tide_acceleration) / 2e-3;
    // The rate's minimum moved to -eps (its maximum to +eps), eps below |jerk| x 0.1^2 / 8:
    // two roots within 0.1 hour.
    const double eps = unit(random) * std::fabs(jerk) * 0.00125;
    const double c = -re - (jerk > 0 ? eps : -eps);
    // A slow wave of rate c at te: -B slow sin(slow te + phi) = c with the sine at -1.
    waves.push_back({c / slow, slow, -M_PI / 2 - slow * te});
    const CurveAt curve = sum_of(waves);
    const std::vector<CurveTurn> turns = every_turn(curve, 0, to);
    expect_same_turns(every_turn(curve, 0, to, turn_sampling_hours, nullptr, series_of(waves)),
                      turns);
    std::vector<double> dense;  // the grid time after which the rate's sign has changed
    double before = curve(0).tide_rate;
    for (long i = 1; static_cast<double>(i) * grid < to; ++i) {
      const double after = curve(static_cast<double>(i) * grid).tide_rate;
      if ((before > 0) != (after > 0)) dense.push_back(static_cast<double>(i) * grid);
      before = after;
    }
    for (double t : dense) {
      const bool found = std::any_of(turns.begin(), turns.end(), [&](const CurveTurn& x) {
        return x.hours > t - grid - 1e-6 && x.hours <= t + 1e-6;
      });
      EXPECT_TRUE(found) << "curve " << curve_number << ": a turn near hour " << t;
    }
    for (std::size_t i = 0; i < turns.size(); ++i) {
      const double t = turns[i].hours;
      const bool paired = (i > 0 && t - turns[i - 1].hours < grid) ||
                          (i + 1 < turns.size() && turns[i + 1].hours - t < grid);
      if (!paired) {
        const bool seen = std::any_of(dense.begin(), dense.end(), [&](double d) {
          return t > d - grid - 1e-6 && t <= d + 1e-6;
        });
        EXPECT_TRUE(seen) << "curve " << curve_number << ": no sign change near hour " << t;
      }
      // A maximum has the rate falling through 0, a minimum rising.
      EXPECT_EQ(turns[i].maximum, curve(t - 1e-6).tide_rate > 0) << t;
      if (i + 1 < turns.size() && std::floor(t / turn_sampling_hours) ==
                                      std::floor(turns[i + 1].hours / turn_sampling_hours))
        ++pairs_in_one_step;
    }
    turns_seen += static_cast<int>(turns.size());
  }
  EXPECT_GT(turns_seen, 15 * 5 * 4);  // at least the four turns a day of a semidiurnal curve
  // Most planted pairs fall in one step of the search's grid (some straddle a step's end).
  EXPECT_GE(pairs_in_one_step, 5);
}

TEST(EveryTurn, ZeroCrossingsLieBetweenNeighbouringTurns) {
  // A current of 1 knot M2 on a mean flow of 0.999: it touches 0 once every 12.42 hours
  // and crosses it twice, a minute apart.
  const double w = 28.9841042 * M_PI / 180;
  const std::vector<Wave> waves = {{1.0, w, 0.0}, {0.999, 1e-9, 0.0}};
  const CurveAt curve = sum_of(waves);
  const std::vector<CurveTurn> turns = every_turn(curve, 0, 25);
  const std::vector<double> crossings = every_zero_crossing(curve, turns, 0, 25);
  ASSERT_EQ(crossings.size(), 4u);
  const double half = std::acos(-0.999);  // cos(w t) = -0.999 at w t = pi -+ 0.0447
  EXPECT_NEAR(crossings[0], half / w, 1e-5);
  EXPECT_NEAR(crossings[1], (2 * M_PI - half) / w, 1e-5);
  EXPECT_EQ(every_zero_crossing(curve, turns, 0, 25, series_of(waves)), crossings);
}

// Slack water by the series, as by the curve alone, to the same doubles: random currents of
// 30 catalogue constituents on a mean flow, also under a hydraulic current's signed root,
// over 20 days; the series tells where the value is z0's opposite, or the root's.
TEST(EveryTurn, SeriesFindsTheSameZeroCrossings) {
  const auto catalogue = catalogue_constituents();
  std::mt19937 random(20270105);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<std::size_t> any(0, catalogue.size() - 1);
  int crossings_seen = 0;
  for (int n = 0; n < 6; ++n) {
    const bool hydraulic = n % 2 == 1;
    std::vector<Wave> waves;
    for (int k = 0; k < 30; ++k)
      waves.push_back({std::pow(10.0, -3 * unit(random)),
                       catalogue_speed(static_cast<int>(any(random))), 2 * M_PI * unit(random)});
    const double z0 = 0.6 * (unit(random) - 0.5);
    const CurveAt sum = sum_of(waves);
    const CurveAt curve = [&](double t) {
      PredictionSample s = sum(t);
      const double v = s.tide_value;
      s.tide_value =
          (hydraulic ? (v > 0 ? 1 : (v < 0 ? -1 : 0)) * std::sqrt(std::fabs(v)) : v) + z0;
      return s;
    };
    const CurveSeriesAt series = series_of(waves, hydraulic ? -z0 * std::fabs(z0) : -z0);
    const std::vector<CurveTurn> turns = every_turn(curve, 0, 480);
    expect_same_turns(every_turn(curve, 0, 480, turn_sampling_hours, nullptr, series), turns);
    const std::vector<double> crossings = every_zero_crossing(curve, turns, 0, 480);
    EXPECT_EQ(every_zero_crossing(curve, turns, 0, 480, series), crossings) << n;
    crossings_seen += static_cast<int>(crossings.size());
  }
  EXPECT_GT(crossings_seen, 6 * 20);
}

}  // namespace
