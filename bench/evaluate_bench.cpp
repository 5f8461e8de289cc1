// Cost of one evaluate_tide call with all 37 constituents present, next to a loop of 37
// bare sine and cosine pairs: the ratio of the two is the evaluation's overhead over its
// trigonometric bound.
#include <benchmark/benchmark.h>

#include <cmath>

#include "harmonic/angles.h"
#include "harmonic/tide_evaluation.h"

namespace {

PredictionTerms full_station_terms() {
  const ConstituentFactors f = compute_constituent_factors(compute_elements(2447892.5, 2448075.0));
  std::array<double, constituent_count> amplitude{}, epoch{};
  for (int k = 0; k < constituent_count; ++k) {
    amplitude[k] = 0.05 + 0.9 / (k + 1);
    epoch[k] = 17.0 * k - 100.0;
  }
  return compute_prediction_terms(f, amplitude, epoch, 1.0, false);
}

// Times spread over a year, so that the arguments are not the same every call.
double next_hours(double hours) { return hours < 8760.0 ? hours + 1.37 : 0.0; }

void BM_EvaluateTide37(benchmark::State& state) {
  const PredictionTerms terms = full_station_terms();
  double hours = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate_tide(terms, hours));
    hours = next_hours(hours);
  }
}
BENCHMARK(BM_EvaluateTide37);

// The trigonometric bound: 37 arguments, each with one cosine and one sine and nothing else.
void BM_Bare37SinCosPairs(benchmark::State& state) {
  const PredictionTerms terms = full_station_terms();
  double hours = 0.0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int k = 0; k < constituent_count; ++k) {
      const double theta = terms.speed[k] * hours + terms.phase[k];
      sum += std::cos(theta) + std::sin(theta);
    }
    benchmark::DoNotOptimize(sum);
    hours = next_hours(hours);
  }
}
BENCHMARK(BM_Bare37SinCosPairs);

// The same pairs on arguments reduced into one turn first, as the evaluation takes them.
void BM_Reduced37SinCosPairs(benchmark::State& state) {
  const PredictionTerms terms = full_station_terms();
  double hours = 0.0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int k = 0; k < constituent_count; ++k) {
      const double theta = reduce_radians(terms.speed[k] * hours + terms.phase[k]);
      sum += std::cos(theta) + std::sin(theta);
    }
    benchmark::DoNotOptimize(sum);
    hours = next_hours(hours);
  }
}
BENCHMARK(BM_Reduced37SinCosPairs);

}  // namespace
