// The least-squares engine with its design matrix held whole and with its rows made a
// block at a time: the same solution (riders whose offsets change, weights, a trend, two
// years' segments, a gap and a change of step), and a decade of six-minute readings fitted
// in bounded memory.
#include "analysis/harmonic_fit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "analysis/readings.h"
#include "analysis/tidal_analysis.h"

namespace {

constexpr double radians_per_degree = 3.141592653589793 / 180.0;

struct Problem {
  FitModel model;
  std::vector<double> times, values, weights;
};

Problem problem(const ConstituentSource& source) {
  Problem p;
  for (const AnalysisConstituent& c : source.constituents)
    p.model.speed_radians_per_hour.push_back(c.speed_degrees_per_hour * radians_per_degree);
  // 2019-12-10 to 2020-01-30: six-minute readings, a day's gap, then ten-minute ones.
  const double start = 18240.0 * 86400.0;
  for (double t = start; t < start + 30 * 86400.0; t += 360) p.times.push_back(t);
  for (double t = start + 31 * 86400.0; t < start + 51 * 86400.0; t += 600) p.times.push_back(t);
  p.model.segments =
      argument_segments(source, p.times.front(), p.times.back(), FactorConvention::yearly);
  p.model.trend = true;
  p.model.trend_origin_utc_seconds = 0.5 * (p.times.front() + p.times.back());
  p.model.trend_half_span_hours = 0.5 * (p.times.back() - p.times.front()) / 3600.0;
  auto k = [&](const char* name) { return find_constituent(source, name); };
  p.model.terms = {{k("M2"), {}},
                   {k("S2"), {{k("K2"), 0.27, 0.1}}},
                   {k("K1"), {{k("P1"), 0.33, -0.05}}},
                   {k("O1"), {}},
                   {k("N2"), {}},
                   {k("M4"), {}}};
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::uniform_real_distribution<double> weight(0.1, 2.0);
  for (double t : p.times) {
    const double hours = (t - start) / 3600.0;
    p.values.push_back(0.3 + 0.8 * std::cos(0.5059 * hours - 1.0) +
                       0.2 * std::cos(0.2625 * hours + 0.5) + noise(random));
    p.weights.push_back(weight(random));
  }
  return p;
}

void expect_same(const FitSolution& held, const FitSolution& made) {
  EXPECT_NEAR(made.mean, held.mean, 1e-12);
  EXPECT_NEAR(made.trend_per_hour, held.trend_per_hour, 1e-15);
  ASSERT_EQ(made.a.size(), held.a.size());
  for (std::size_t t = 0; t < held.a.size(); ++t) {
    EXPECT_NEAR(made.a[t], held.a[t], 1e-12) << t;
    EXPECT_NEAR(made.b[t], held.b[t], 1e-12) << t;
  }
  ASSERT_EQ(made.residual.size(), held.residual.size());
  for (std::size_t i = 0; i < held.residual.size(); i += 97)
    EXPECT_NEAR(made.residual[i], held.residual[i], 1e-12) << i;
  ASSERT_EQ(made.pair_inverse.size(), held.pair_inverse.size());
  for (std::size_t t = 0; t < held.pair_inverse.size(); ++t)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(made.pair_inverse[t][static_cast<std::size_t>(j)],
                  held.pair_inverse[t][static_cast<std::size_t>(j)], 1e-15);
}

TEST(HarmonicFit, RowsMadeInBlocksGiveTheHeldMatrixSolution) {
  const ConstituentSource source = catalogue_constituent_source();
  Problem p = problem(source);
  ASSERT_GT(p.times.size(), 2u * 4096u);  // several blocks, one of them part-filled
  FitWorkspace held = prepare_fit(p.model, p.times);
  FitWorkspace made = prepare_fit(p.model, p.times, 0.0);
  {
    SCOPED_TRACE("unweighted");
    expect_same(solve_prepared(held, p.model, p.values), solve_prepared(made, p.model, p.values));
  }
  // The riders' offsets move (the inference's rounds): the kept normal matrix's columns of
  // the terms that carry them are made again, in both.
  p.model.terms[1].riders[0].phase_offset_radians = 0.4;
  p.model.terms[2].riders[0].phase_offset_radians = -0.3;
  refresh_rider_columns(held, p.model, p.times);
  refresh_rider_columns(made, p.model, p.times);
  {
    SCOPED_TRACE("riders moved");
    const FitSolution a = solve_prepared(held, p.model, p.values);
    expect_same(a, solve_prepared(made, p.model, p.values));
    // ... and as a fit made afresh with those offsets.
    expect_same(a, solve_fit(p.model, p.times, p.values));
    const FitSolution quick = solve_prepared(made, p.model, p.values, nullptr, true);
    EXPECT_NEAR(quick.a[0], a.a[0], 1e-12);
  }
  {
    SCOPED_TRACE("weighted");
    expect_same(solve_prepared(held, p.model, p.values, &p.weights),
                solve_prepared(made, p.model, p.values, &p.weights));
  }
}

// A decade of six-minute readings (876,600) with some 60 constituents: the whole design
// matrix would be 850 MB; fitted a block at a time, the analysis (in a child process, so
// that its peak is its own) stays under 400 MB.
TEST(HarmonicFit, DecadeOfSixMinuteReadingsInBoundedMemory) {
  // AddressSanitizer's shadow memory and quarantine are no measure of the fit's own.
  if (VELMAR_SANITIZED) GTEST_SKIP() << "peak memory is measured in the plain build only";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const ConstituentSource source = catalogue_constituent_source();
    ReadingRecord record;
    record.units = "m";
    record.step_seconds = 360;
    const double start = 17532.0 * 86400.0;  // 2018-01-01
    for (long i = 0; i < 876600; ++i) {
      const double hours = static_cast<double>(i) * 0.1;
      record.readings.push_back(
          {start + static_cast<double>(i) * 360.0,
           0.6 * std::cos(0.5059 * hours) + 0.2 * std::cos(0.2625 * hours + 1.0), 0});
    }
    AnalysisOptions options;
    options.infer = false;
    const AnalysisResult result = analyse_readings(record, source, options);
    // The heights are no tide of the catalogue's (their speeds are round), so the fit
    // leaves a residual; what is asked is that it is made, whole.
    const bool good = result.constituents.size() > 50 && std::isfinite(result.residual_rms) &&
                      result.residual_rms < 0.6;
    _exit(good ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::printf("a decade of six-minute readings: peak %.0f MB\n", peak_mb);
  EXPECT_LT(peak_mb, 400.0);
}

}  // namespace
