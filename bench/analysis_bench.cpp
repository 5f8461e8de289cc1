// The analysis of a year of six-minute readings (87,600) with 60 constituents: the design
// matrix, the normal equations and their Cholesky solve with its refinement, the residual's
// spectrum and every constituent's interval. The figure to hold: under 0.5 s, median of 5.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/rayleigh_selection.h"
#include "analysis/tidal_analysis.h"

namespace {

struct YearRecord {
  ConstituentSource source = catalogue_constituent_source();
  ReadingRecord record;
  AnalysisOptions options;
};

const YearRecord& year_record() {
  static const YearRecord year = [] {
    YearRecord y;
    const double start = 18628.0 * 86400.0;  // 2021-01-01 00:00 UTC
    const std::vector<int> order = constituents_by_priority(y.source);
    // The first constituents of the priority list, as many as the Rayleigh rule keeps 60 of
    // in the year.
    std::vector<int> candidates;
    for (std::size_t i = 0; i < order.size(); ++i) {
      candidates.push_back(order[i]);
      if (rayleigh_choice(y.source, candidates, 87600 * 0.1, 0.1, 1.0).kept.size() == 60) break;
    }
    for (int k : candidates)
      y.options.constituents.push_back(y.source.constituents[static_cast<std::size_t>(k)].name);
    std::vector<ConstituentConstant> constants;
    for (std::size_t i = 0; i < 60 && i < order.size(); ++i)
      constants.push_back(
          {order[i], 1.0 / static_cast<double>(i + 1), 37.0 * static_cast<double>(i)});
    const std::vector<FitSegment> segments =
        argument_segments(y.source, start, start + 8760 * 3600.0, FactorConvention::yearly);
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    y.record.units.assign(1, 'm');  // (assigning "m" trips a false -Wrestrict of g++ 12)
    y.record.step_seconds = 360;
    for (int i = 0; i < 87600; ++i) {
      const double t = start + i * 360.0;
      y.record.readings.push_back(
          {t, predicted_value(y.source, segments, 1.0, constants, t) + noise(random), 0});
    }
    return y;
  }();
  return year;
}

void BM_AnalyseYearOfSixMinuteReadings(benchmark::State& state) {
  const YearRecord& y = year_record();
  for (auto _ : state) {
    const AnalysisResult result = analyse_readings(y.record, y.source, y.options);
    benchmark::DoNotOptimize(result.residual_rms);
    state.counters["constituents"] = static_cast<double>(result.model.terms.size());
  }
}
BENCHMARK(BM_AnalyseYearOfSixMinuteReadings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
