// Tests of the harmonic analysis: records made from known constants by the constituent
// source's own prediction (the same node-factor convention as the fit, the pairs the fit
// cannot resolve made at the inference ratios) recovered without noise; the 95 % intervals
// under red noise; the Rayleigh choice of a month; NOAA's Mayport record against NOAA's
// published constants.
#include "analysis/tidal_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

#include "analysis/rayleigh_selection.h"
#include "analysis/readings_csv.h"
#include "prediction/inferred_constituents.h"

namespace {

const std::filesystem::path groundtruth_root = VELMAR_GROUNDTRUTH;
constexpr double radians_per_degree = std::numbers::pi / 180.0;

// Constants of a mixed tide, roughly Seattle's (metres, Greenwich degrees).
const std::map<std::string, std::pair<double, double>> known_constants = {
    {"M2", {1.066, 218.0}},    {"S2", {0.264, 243.0}},  {"N2", {0.210, 191.0}},
    {"K1", {0.836, 255.0}},    {"O1", {0.458, 234.0}},  {"Q1", {0.078, 225.0}},
    {"M4", {0.021, 160.0}},    {"Mf", {0.018, 15.0}},   {"Mm", {0.024, 300.0}},
    {"L2", {0.030, 230.0}},    {"J1", {0.044, 280.0}},  {"MK3", {0.010, 40.0}},
    {"(MK)3", {0.010, 40.0}},  {"M6", {0.004, 10.0}},   {"(MS)4", {0.008, 200.0}},
    {"Ssa", {0.060, 100.0}},   {"Sa", {0.110, 190.0}},  {"2N2", {0.028, 170.0}},
    {"(2N)2", {0.028, 170.0}}, {"OO1", {0.020, 290.0}}, {"(OO)1", {0.020, 290.0}},
    {"M1", {0.030, 250.0}},    {"S1", {0.012, 330.0}},
};

struct Synthetic {
  std::vector<ConstituentConstant> constants;
  std::vector<double> times;
  std::vector<double> values;
};

// The true constants of a record: the known ones the Rayleigh rule keeps, and the ones it
// drops beside a kept reference (the kept constituent nearest in frequency) made at the
// inference ratios of the station files.
std::vector<ConstituentConstant> record_constants(const ConstituentSource& source,
                                                  double length_hours, double step_hours) {
  const RayleighChoice choice =
      rayleigh_choice(source, constituents_by_priority(source), length_hours, step_hours, 1.0);
  std::map<int, ConstituentConstant> truth;
  for (int k : choice.kept) {
    const auto found = known_constants.find(source.constituents[static_cast<std::size_t>(k)].name);
    if (found != known_constants.end())
      truth[k] = {k, found->second.first, found->second.second};
    else
      truth[k] = {k, 0.005, 45.0};
  }
  auto is_kept = [&](int k) { return truth.contains(k); };
  auto named = [&](int table_index) {
    return find_constituent(source,
                            std::string(constituent_names[static_cast<std::size_t>(table_index)]));
  };
  std::map<int, bool> done;
  for (const InferenceRelation& r : inference_relations(is_kept(named(constituent::N2)))) {
    const int k = named(r.constituent), ref = named(r.amplitude_reference);
    const int first = named(r.first), second = named(r.second);
    if (is_kept(k) || done[k] || !is_kept(ref) || !is_kept(first) || !is_kept(second)) continue;
    if (std::find(choice.dropped.begin(), choice.dropped.end(), k) == choice.dropped.end())
      continue;
    // Beside its reference: the kept constituent nearest to it in frequency.
    auto speed = [&](int c) {
      return source.constituents[static_cast<std::size_t>(c)].speed_degrees_per_hour;
    };
    int nearest = choice.kept.front();
    for (int c : choice.kept)
      if (std::abs(speed(c) - speed(k)) < std::abs(speed(nearest) - speed(k))) nearest = c;
    if (nearest != ref) continue;
    done[k] = true;
    const double g_first = truth[first].phase_degrees, g_second = truth[second].phase_degrees;
    const double difference = std::remainder(g_first - g_second, 360.0);
    truth[k] = {k, r.amplitude_factor * truth[ref].amplitude,
                g_first + r.epoch_factor * difference};
  }
  std::vector<ConstituentConstant> constants;
  for (const auto& [k, c] : truth) constants.push_back(c);
  return constants;
}

Synthetic synthetic_record(const ConstituentSource& source, double start_utc, double hours,
                           double step_hours, double kept_share, FactorConvention convention,
                           bool uneven = false) {
  Synthetic s;
  const long count = std::lround(hours / step_hours);
  s.constants = record_constants(source, static_cast<double>(count) * step_hours, step_hours);
  std::vector<double> all;
  // Uneven sampling: each instant moved by up to 40 % of the step either way.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4);
  for (long i = 0; i < count; ++i)
    all.push_back(start_utc +
                  (static_cast<double>(i) + (uneven ? jitter(random) : 0.0)) * step_hours * 3600.0);
  // Gaps: runs of missing readings, a fifth of them in all, in ten stretches.
  std::vector<bool> keep(all.size(), true);
  if (kept_share < 1.0) {
    const long gap = std::lround(static_cast<double>(count) * (1.0 - kept_share) / 10.0);
    for (int g = 0; g < 10; ++g) {
      const long from = static_cast<long>(static_cast<double>(count) * (g + 0.3) / 10.0);
      for (long i = from; i < from + gap && i < count; ++i)
        keep[static_cast<std::size_t>(i)] = false;
    }
  }
  const std::vector<FitSegment> segments =
      argument_segments(source, all.front(), all.back(), convention);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (keep[i]) {
      s.times.push_back(all[i]);
      s.values.push_back(predicted_value(source, segments, 0.35, s.constants, all[i]));
    }
  return s;
}

ReadingRecord record_of(const std::vector<double>& times, const std::vector<double>& values,
                        double step_seconds) {
  ReadingRecord record;
  record.units = "m";
  record.step_seconds = step_seconds;
  for (std::size_t i = 0; i < times.size(); ++i)
    record.readings.push_back({times[i], values[i], 0});
  return record;
}

const FittedConstituent* fitted(const AnalysisResult& result, const std::string& name) {
  for (const FittedConstituent& c : result.constituents)
    if (c.name == name) return &c;
  return nullptr;
}

struct RecoveryCase {
  const char* what;
  double start_utc;
  double hours;
  double step_hours;
  double kept_share;
  FactorConvention convention;
  bool uneven = false;
};

TEST(TidalAnalysis, RecoversKnownConstantsWithoutNoise) {
  const ConstituentSource source = catalogue_constituent_source();
  const double y2019 = 17897.0 * 86400.0;  // 2019-01-01 00:00 UTC
  const RecoveryCase cases[] = {
      {"a year, hourly", y2019, 8760, 1.0, 1.0, FactorConvention::yearly},
      {"a year, hourly, record middle", y2019, 8760, 1.0, 1.0, FactorConvention::record_middle},
      {"a month, six-minute", y2019 + 200 * 86400.0, 30 * 24, 0.1, 1.0, FactorConvention::yearly},
      {"a month, six-minute, 20 % in gaps", y2019 + 200 * 86400.0, 30 * 24, 0.1, 0.8,
       FactorConvention::yearly},
      {"a year, hourly, 20 % in gaps", y2019, 8760, 1.0, 0.8, FactorConvention::yearly},
      {"a month over the new year", y2019 - 15 * 86400.0, 30 * 24, 0.1, 0.8,
       FactorConvention::yearly},
      {"two years, hourly", y2019, 2 * 8760, 1.0, 1.0, FactorConvention::yearly},
      {"a month at uneven times, monthly factors", y2019 + 40 * 86400.0, 30 * 24, 0.1, 0.8,
       FactorConvention::monthly, true},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Synthetic s = synthetic_record(source, c.start_utc, c.hours, c.step_hours, c.kept_share,
                                         c.convention, c.uneven);
    AnalysisOptions options;
    options.factors = c.convention;
    // The Rayleigh rule on the gappy record sees the same span, so it keeps the same set.
    const AnalysisResult result =
        analyse_readings(record_of(s.times, s.values, c.step_hours * 3600), source, options);
    EXPECT_NEAR(result.mean, 0.35, 1e-9);
    int inferred = 0;
    for (const ConstituentConstant& truth : s.constants) {
      const std::string& name = source.constituents[static_cast<std::size_t>(truth.position)].name;
      const FittedConstituent* f = fitted(result, name);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_NEAR(f->amplitude, truth.amplitude, 1e-6 * truth.amplitude) << name;
      EXPECT_NEAR(std::remainder(f->phase_degrees - truth.phase_degrees, 360.0), 0.0, 1e-4) << name;
      inferred += f->inferred;
    }
    EXPECT_EQ(result.constituents.size(), s.constants.size());
    if (c.hours < 2000) {
      EXPECT_GE(inferred, 2);  // K2 and P1 at least
      ASSERT_NE(fitted(result, "K2"), nullptr);
      EXPECT_TRUE(fitted(result, "K2")->inferred);
      EXPECT_EQ(fitted(result, "K2")->inferred_from, "S2");
      EXPECT_EQ(fitted(result, "P1")->inferred_from, "K1");
    }
    EXPECT_LT(result.residual_rms, 1e-9);
    EXPECT_NEAR(result.explained_variance, 1.0, 1e-12);
  }
}

// A linear trend beside the tide (a gauge sinking 12 mm a year) in a quarter with gaps,
// fitted with the trend: the trend, the mean at the record's middle and the constants come
// back exactly.
TEST(TidalAnalysis, RecoversALinearTrend) {
  const ConstituentSource source = catalogue_constituent_source();
  const double start = 17897.0 * 86400.0 + 10 * 86400.0;
  Synthetic s = synthetic_record(source, start, 90 * 24, 1.0, 0.8, FactorConvention::yearly);
  const double middle = 0.5 * (s.times.front() + s.times.back());
  for (std::size_t i = 0; i < s.times.size(); ++i)
    s.values[i] += 0.012 * (s.times[i] - middle) / (8766.0 * 3600.0);
  AnalysisOptions options;
  options.trend = true;
  const AnalysisResult result =
      analyse_readings(record_of(s.times, s.values, 3600), source, options);
  EXPECT_NEAR(result.trend_per_year, 0.012, 1e-9);
  EXPECT_NEAR(result.mean, 0.35, 1e-9);
  for (const ConstituentConstant& truth : s.constants) {
    const FittedConstituent* f =
        fitted(result, source.constituents[static_cast<std::size_t>(truth.position)].name);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->amplitude, truth.amplitude, 1e-6 * truth.amplitude) << f->name;
  }
}

TEST(TidalAnalysis, RayleighRuleOfAMonth) {
  const ConstituentSource source = catalogue_constituent_source();
  const RayleighChoice month =
      rayleigh_choice(source, constituents_by_priority(source), 720, 0.1, 1.0);
  auto kept = [&](const char* name) {
    const int k = find_constituent(source, name);
    return std::find(month.kept.begin(), month.kept.end(), k) != month.kept.end();
  };
  // 1/720 cycle an hour apart: M2, S2, N2, K1, O1 are, K2 from S2 and P1 from K1 are not
  // (0.0821 degrees an hour needs 183 days), nor Sa and Ssa from the mean, nor L2 from S2
  // (0.472 degrees an hour needs 763 hours).
  for (const char* name : {"M2", "S2", "N2", "K1", "O1", "Q1", "J1", "M4", "Mf"})
    EXPECT_TRUE(kept(name)) << name;
  for (const char* name : {"K2", "P1", "T2", "R2", "Sa", "Ssa", "Nu2", "L2"})
    EXPECT_FALSE(kept(name)) << name;
  // Half a year keeps K2 and P1; a larger R drops them again.
  const RayleighChoice half_year =
      rayleigh_choice(source, constituents_by_priority(source), 4400, 1, 1.0);
  EXPECT_NE(std::find(half_year.kept.begin(), half_year.kept.end(), find_constituent(source, "K2")),
            half_year.kept.end());
  const RayleighChoice strict =
      rayleigh_choice(source, constituents_by_priority(source), 4400, 1, 1.5);
  EXPECT_EQ(std::find(strict.kept.begin(), strict.kept.end(), find_constituent(source, "K2")),
            strict.kept.end());
  // Hourly readings cannot hold what turns faster than every two hours.
  const RayleighChoice two_hourly =
      rayleigh_choice(source, constituents_by_priority(source), 8760, 2.0, 1.0);
  EXPECT_EQ(
      std::find(two_hourly.kept.begin(), two_hourly.kept.end(), find_constituent(source, "M8")),
      two_hourly.kept.end());
}

TEST(TidalAnalysis, RefusesRecordsNoFitCanBeMadeFrom) {
  const ConstituentSource source = catalogue_constituent_source();
  auto refusal = [&](const ReadingRecord& record) {
    try {
      analyse_readings(record, source, {});
      return std::string();
    } catch (const AnalysisError& e) {
      return std::string(e.what());
    }
  };
  EXPECT_NE(refusal(record_of({0, 3600}, {1, 2}, 3600)).find("2 reading(s)"), std::string::npos);
  // Ten hours of readings: not even M2 is separate from the mean.
  std::vector<double> t, v;
  for (int i = 0; i < 60; ++i) t.push_back(i * 600.0), v.push_back(std::sin(i * 0.1));
  EXPECT_NE(refusal(record_of(t, v, 600)).find("M2 needs 12.4 hours"), std::string::npos);
}

// AR(1) noise in hourly steps: e(t) = phi e(t-1) + w(t), red like a surge record's.
std::vector<double> red_noise(std::mt19937_64& random, std::size_t count, double phi,
                              double sigma) {
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> e(count);
  double last = normal(random) / std::sqrt(1 - phi * phi);
  for (std::size_t i = 0; i < count; ++i) e[i] = last = phi * last + normal(random);
  return e;
}

TEST(TidalAnalysis, IntervalsHoldTheTrueValuesUnderRedNoise) {
  // A month of hourly readings with the five main constituents and red noise; over seeds 1
  // to 1000 the 95 % intervals of M2, S2, N2, K1 and O1 (amplitudes and phases pooled) must
  // hold the true values in 93.5 to 96.5 % of the cases.
  const ConstituentSource source = catalogue_constituent_source();
  const double start = 17897.0 * 86400.0 + 100 * 86400.0;
  const std::vector<std::string> names = {"M2", "S2", "N2", "K1", "O1"};
  const Synthetic clean =
      synthetic_record(source, start, 30 * 24, 1.0, 1.0, FactorConvention::yearly);
  std::map<std::string, ConstituentConstant> truth;
  for (const ConstituentConstant& c : clean.constants)
    truth[source.constituents[static_cast<std::size_t>(c.position)].name] = c;
  int inside = 0, trials = 0;
  for (int seed = 1; seed <= 1000; ++seed) {
    std::mt19937_64 random(static_cast<unsigned long>(seed));
    const std::vector<double> noise = red_noise(random, clean.values.size(), 0.8, 0.03);
    std::vector<double> values = clean.values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] += noise[i];
    const AnalysisResult result =
        analyse_readings(record_of(clean.times, values, 3600), source, {});
    for (const std::string& name : names) {
      const FittedConstituent* f = fitted(result, name);
      ASSERT_NE(f, nullptr);
      inside += std::abs(f->amplitude - truth[name].amplitude) <= f->amplitude_interval;
      inside += std::abs(std::remainder(f->phase_degrees - truth[name].phase_degrees, 360.0)) <=
                f->phase_interval;
      trials += 2;
    }
  }
  const double share = 100.0 * inside / trials;
  RecordProperty("coverage_percent", std::to_string(share));
  std::printf("95 %% intervals held the true value in %.2f %% of %d cases\n", share, trials);
  EXPECT_GE(share, 93.5);
  EXPECT_LE(share, 96.5);
}

}  // namespace

namespace {

// The coverage of the 95 % intervals over seeds 1 to 1000 of noise made by `noise_of` on a
// month of hourly readings, fitted with `options`: the share of M2, S2, N2, K1 and O1's
// amplitudes and phases (pooled) whose interval holds the true value, in per cent.
double interval_coverage(
    const AnalysisOptions& options,
    const std::function<std::vector<double>(std::mt19937_64&, const std::vector<double>&)>&
        noise_of) {
  const ConstituentSource source = catalogue_constituent_source();
  const double start = 17897.0 * 86400.0 + 100 * 86400.0;
  const Synthetic clean =
      synthetic_record(source, start, 30 * 24, 1.0, 1.0, FactorConvention::yearly);
  std::map<std::string, ConstituentConstant> truth;
  for (const ConstituentConstant& c : clean.constants)
    truth[source.constituents[static_cast<std::size_t>(c.position)].name] = c;
  int inside = 0, trials = 0;
  for (int seed = 1; seed <= 1000; ++seed) {
    std::mt19937_64 random(static_cast<unsigned long>(seed));
    const std::vector<double> noise = noise_of(random, clean.times);
    std::vector<double> values = clean.values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] += noise[i];
    const AnalysisResult result =
        analyse_readings(record_of(clean.times, values, 3600), source, options);
    for (const char* name : {"M2", "S2", "N2", "K1", "O1"}) {
      const FittedConstituent* f = fitted(result, name);
      if (f == nullptr) return -1;
      inside += std::abs(f->amplitude - truth[name].amplitude) <= f->amplitude_interval;
      inside += std::abs(std::remainder(f->phase_degrees - truth[name].phase_degrees, 360.0)) <=
                f->phase_interval;
      trials += 2;
    }
  }
  return 100.0 * inside / trials;
}

}  // namespace

// The weighted fits keep honest intervals: with the noise variance estimated in time and
// the low-pass level taken out, over seeds 1 to 1000, (1) the red noise of the plain test,
// the same everywhere (measured 94.14 %), and (2) a storm: the same red noise five times as
// strong for three days in the month's middle, with a surge of 0.4 m rising and falling
// over those days (94.40 %; the plain fit 93.50 %).
TEST(TidalAnalysis, WeightedIntervalsHoldTheTrueValues) {
  AnalysisOptions options;
  options.varying_noise = true;
  options.low_pass = true;
  const double steady =
      interval_coverage(options, [](std::mt19937_64& random, const std::vector<double>& times) {
        return red_noise(random, times.size(), 0.8, 0.03);
      });
  auto storm = [](std::mt19937_64& random, const std::vector<double>& times) {
    std::vector<double> e = red_noise(random, times.size(), 0.8, 0.03);
    const double middle = 0.5 * (times.front() + times.back());
    for (std::size_t i = 0; i < e.size(); ++i) {
      const double days = (times[i] - middle) / 86400.0;
      if (std::abs(days) < 1.5) e[i] *= 5.0;
      e[i] += 0.4 * std::exp(-days * days);
    }
    return e;
  };
  const double stormy = interval_coverage(options, storm);
  std::printf("95 %% intervals, weighted: steady noise %.2f %%, a storm %.2f %%\n", steady, stormy);
  EXPECT_GE(steady, 93.5);
  EXPECT_LE(steady, 96.5);
  EXPECT_GE(stormy, 93.5);
  EXPECT_LE(stormy, 96.5);
}

// The low-pass level and the varying noise leave a noise-free record's constants exact: a
// month of six-minute readings in gaps and a year of hourly ones, without the long-period
// constituents (the level takes those), with a surge of 0.3 m over two days and a slow
// rise of 0.1 m added, which the plain fit takes for tide. The level comes back too.
TEST(TidalAnalysis, LowPassAndVaryingNoiseRecoverKnownConstants) {
  const ConstituentSource source = catalogue_constituent_source();
  const double y2019 = 17897.0 * 86400.0;
  struct Case {
    const char* what;
    double start, hours, step_hours, kept_share;
  };
  for (const Case& c :
       {Case{"a month, six-minute, 20 % in gaps", y2019 + 200 * 86400.0, 30 * 24, 0.1, 0.8},
        Case{"a year, hourly", y2019, 8760, 1.0, 1.0}}) {
    SCOPED_TRACE(c.what);
    Synthetic s = synthetic_record(source, c.start, c.hours, c.step_hours, c.kept_share,
                                   FactorConvention::yearly);
    std::erase_if(s.constants, [&](const ConstituentConstant& k) {
      return source.constituents[static_cast<std::size_t>(k.position)].speed_degrees_per_hour < 7.5;
    });
    const std::vector<FitSegment> segments =
        argument_segments(source, s.times.front(), s.times.back(), FactorConvention::yearly);
    const double middle = 0.5 * (s.times.front() + s.times.back());
    for (std::size_t i = 0; i < s.times.size(); ++i)
      s.values[i] = predicted_value(source, segments, 0.35, s.constants, s.times[i]);
    AnalysisOptions options;
    options.low_pass = true;
    options.varying_noise = true;
    const AnalysisResult clean =
        analyse_readings(record_of(s.times, s.values, c.step_hours * 3600), source, options);
    EXPECT_NEAR(clean.mean, 0.35, 1e-9);
    EXPECT_LT(clean.residual_rms, 1e-9);
    for (const ConstituentConstant& truth : s.constants) {
      const std::string& name = source.constituents[static_cast<std::size_t>(truth.position)].name;
      const FittedConstituent* f = fitted(clean, name);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_NEAR(f->amplitude, truth.amplitude, 1e-6 * truth.amplitude) << name;
      EXPECT_NEAR(std::remainder(f->phase_degrees - truth.phase_degrees, 360.0), 0.0, 1e-4) << name;
    }
    // A surge and a rise: the level takes them; M2 and K1 within 0.2 mm and 0.05 degree.
    std::vector<double> surged = s.values;
    for (std::size_t i = 0; i < s.times.size(); ++i) {
      const double days = (s.times[i] - middle) / 86400.0;
      surged[i] += 0.3 * std::exp(-days * days) + 0.1 * (s.times[i] - middle) / (c.hours * 3600);
    }
    const AnalysisResult result =
        analyse_readings(record_of(s.times, surged, c.step_hours * 3600), source, options);
    AnalysisOptions plain_options;
    plain_options.excluded = {"Sa", "Ssa", "Mm", "MSf", "Mf"};
    const AnalysisResult plain =
        analyse_readings(record_of(s.times, surged, c.step_hours * 3600), source, plain_options);
    for (const char* name : {"M2", "K1"}) {
      const ConstituentConstant* truth = nullptr;
      for (const ConstituentConstant& k : s.constants)
        if (source.constituents[static_cast<std::size_t>(k.position)].name == name) truth = &k;
      ASSERT_NE(truth, nullptr);
      const FittedConstituent* f = fitted(result, name);
      ASSERT_NE(f, nullptr);
      std::printf("%s: with the level %+.2e m %+.4f deg, plain %+.2e m\n", name,
                  f->amplitude - truth->amplitude,
                  std::remainder(f->phase_degrees - truth->phase_degrees, 360.0),
                  fitted(plain, name)->amplitude - truth->amplitude);
      EXPECT_NEAR(f->amplitude, truth->amplitude, 2e-4) << name;
      EXPECT_NEAR(std::remainder(f->phase_degrees - truth->phase_degrees, 360.0), 0.0, 0.05)
          << name;
    }
    ASSERT_EQ(result.non_tidal.size(), s.times.size());
    const std::size_t peak = static_cast<std::size_t>(
        std::min_element(
            s.times.begin(), s.times.end(),
            [&](double a, double b) { return std::abs(a - middle) < std::abs(b - middle); }) -
        s.times.begin());
    // At the surge's peak the level stands 0.3 m (Godin's filter rounds the peak off a little)
    // above its mean over the record.
    EXPECT_GT(result.non_tidal[peak], 0.2);
  }
}
