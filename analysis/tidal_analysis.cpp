#include "analysis/tidal_analysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>

#include "analysis/rayleigh_selection.h"
#include "analysis/reading_time.h"
#include "analysis/residual_noise.h"
#include "analysis/tidal_low_pass.h"
#include "harmonic/constituent_table.h"
#include "prediction/inferred_constituents.h"

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
constexpr double seconds_per_hour = 3600.0;
constexpr double hours_per_year = 8766.0;  // a Julian year

double degrees_0_360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  return d;
}

std::string plain_name(const std::string& name) {
  std::string plain;
  for (char c : name)
    if (c != '(' && c != ')')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain;
}

// The Greenwich phase of a pair of unknowns, and its amplitude.
struct AmplitudePhase {
  double amplitude, phase_radians;
};
AmplitudePhase amplitude_phase(double a, double b) { return {std::hypot(a, b), std::atan2(b, a)}; }

// The inferences the fit makes: each carried constituent with its carrier and how its phase
// offset is found.
struct Inference {
  int constituent;
  int carrier;
  double amplitude_ratio;
  // Given: a fixed offset. From the station files' table: G = G(first) + factor (G(first) -
  // G(second)), so the offset from the carrier follows the fitted phases.
  bool fixed = true;
  double fixed_offset_radians = 0;
  int first = 0, second = 0;
  double epoch_factor = 0;
};

}  // namespace

int find_constituent(const ConstituentSource& source, const std::string& name) {
  if (const int k = constituent_position(source, name); k >= 0) return k;
  static const std::map<std::string, std::vector<std::string>> aliases = {
      {"lmbda2", {"lam2", "lda2", "lambda2"}},
      {"lam2", {"lmbda2", "lda2", "lambda2"}},
      {"lda2", {"lmbda2", "lam2", "lambda2"}},
      {"rho1", {"rho"}},
      {"sa", {"sa"}},
      {"ssa", {"ssa"}}};
  const std::string wanted = plain_name(name);
  std::vector<std::string> forms = {wanted};
  if (const auto a = aliases.find(wanted); a != aliases.end())
    forms.insert(forms.end(), a->second.begin(), a->second.end());
  for (std::size_t k = 0; k < source.constituents.size(); ++k)
    for (const std::string& other : source.constituents[k].other_names)
      if (other == name) return static_cast<int>(k);
  for (const std::string& form : forms)
    for (std::size_t k = 0; k < source.constituents.size(); ++k) {
      if (plain_name(source.constituents[k].name) == form) return static_cast<int>(k);
      for (const std::string& other : source.constituents[k].other_names)
        if (plain_name(other) == form) return static_cast<int>(k);
    }
  return -1;
}

std::vector<FitSegment> argument_segments(const ConstituentSource& source, double start_utc_seconds,
                                          double end_utc_seconds, FactorConvention convention,
                                          double month_clock_hours) {
  std::vector<FitSegment> segments;
  auto segment_at = [&](double from, double reference, double factor_instant) {
    FitSegment segment;
    segment.from_utc_seconds = from;
    segment.reference_utc_seconds = reference;
    const ConstituentArguments arguments = source.arguments(reference, factor_instant);
    for (double v : arguments.equilibrium_degrees)
      segment.v0u_radians.push_back(v * radians_per_degree);
    segment.node_factor = arguments.node_factor;
    return segment;
  };
  if (convention == FactorConvention::record_middle) {
    const double middle = 0.5 * (start_utc_seconds + end_utc_seconds);
    segments.push_back(segment_at(start_utc_seconds, middle, middle));
    return segments;
  }
  if (convention == FactorConvention::monthly) {
    const double shift = month_clock_hours * 3600.0;  // clock = UTC + shift
    const CivilDate first =
        civil_from_days(static_cast<long>(std::floor((start_utc_seconds + shift) / 86400.0)));
    const CivilDate last =
        civil_from_days(static_cast<long>(std::floor((end_utc_seconds + shift) / 86400.0)));
    for (int year = first.year, month = first.month;
         year < last.year || (year == last.year && month <= last.month);) {
      const int next_year = month == 12 ? year + 1 : year, next_month = month == 12 ? 1 : month + 1;
      const double from = static_cast<double>(days_from_civil(year, month, 1)) * 86400.0 - shift;
      const double to =
          static_cast<double>(days_from_civil(next_year, next_month, 1)) * 86400.0 - shift;
      segments.push_back(segment_at(segments.empty() ? std::min(from, start_utc_seconds) : from,
                                    from, 0.5 * (from + to)));
      year = next_year;
      month = next_month;
    }
    return segments;
  }
  const int first_year =
      civil_from_days(static_cast<long>(std::floor(start_utc_seconds / 86400.0))).year;
  const int last_year =
      civil_from_days(static_cast<long>(std::floor(end_utc_seconds / 86400.0))).year;
  for (int year = first_year; year <= last_year; ++year) {
    const double from = static_cast<double>(days_from_civil(year, 1, 1)) * 86400.0;
    const double to = static_cast<double>(days_from_civil(year + 1, 1, 1)) * 86400.0;
    segments.push_back(segment_at(from, from, 0.5 * (from + to)));
  }
  return segments;
}

double predicted_value(const ConstituentSource& source, const std::vector<FitSegment>& segments,
                       double mean, const std::vector<ConstituentConstant>& constants,
                       double utc_seconds) {
  std::size_t s = 0;
  while (s + 1 < segments.size() && segments[s + 1].from_utc_seconds <= utc_seconds) ++s;
  const FitSegment& segment = segments[s];
  const double hours = (utc_seconds - segment.reference_utc_seconds) / seconds_per_hour;
  double value = mean;
  for (const ConstituentConstant& c : constants) {
    const auto k = static_cast<std::size_t>(c.position);
    const double speed = source.constituents[k].speed_degrees_per_hour * radians_per_degree;
    value +=
        segment.node_factor[k] * c.amplitude *
        std::cos(speed * hours + segment.v0u_radians[k] - c.phase_degrees * radians_per_degree);
  }
  return value;
}

AnalysisResult analyse_readings(const ReadingRecord& record, const ConstituentSource& source,
                                const AnalysisOptions& options) {
  AnalysisResult result;
  result.kind = record.kind;
  result.units = record.units;
  result.factors = options.factors;
  result.constituent_source = source.description;
  result.reading_count = static_cast<long>(record.readings.size());
  if (record.readings.size() < 3)
    throw AnalysisError(std::to_string(record.readings.size()) +
                        " reading(s): an analysis needs a record of at least a day");
  result.start_utc_seconds = record.readings.front().utc_seconds;
  result.end_utc_seconds = record.readings.back().utc_seconds;

  // A current is fitted as its speed along its principal axis, flood positive.
  if (record.kind == ReadingKind::current) {
    result.axis = principal_axis(record.readings, options.flood_hint_degrees);
    for (const Reading& r : record.readings) result.values.push_back(along_axis(r, *result.axis));
  } else {
    for (const Reading& r : record.readings) result.values.push_back(r.value);
  }
  for (const Reading& r : record.readings) result.times.push_back(r.utc_seconds);

  const double step_hours = record.step_seconds / seconds_per_hour;
  const double length_hours =
      (result.end_utc_seconds - result.start_utc_seconds) / seconds_per_hour + step_hours;

  // The candidates: the given ones ("station": the station files' 37), else the priority
  // list; then the Rayleigh rule's choice among them, unless it is off.
  std::vector<int> candidates;
  auto add_candidate = [&](int k) {
    if (std::find(candidates.begin(), candidates.end(), k) == candidates.end())
      candidates.push_back(k);
  };
  for (const std::string& name : options.constituents) {
    if (name == "station") {
      for (std::string_view file_name : constituent_names) {
        const int k = find_constituent(source, std::string(file_name));
        if (k >= 0) add_candidate(k);
      }
      continue;
    }
    const int k = find_constituent(source, name);
    if (k < 0) throw AnalysisError("no constituent \"" + name + "\" in " + source.description);
    add_candidate(k);
  }
  if (options.constituents.empty()) {
    for (int k : constituents_by_priority(source)) add_candidate(k);
  } else {
    // A given list is considered in the order of importance, whatever order it was typed
    // in (the station files' 37 put Lambda2 before L2 and Rho1 before Q1): of two that a
    // record cannot tell apart, the larger is kept and the smaller inferred or dropped.
    // Constituents off the priority list follow in the order given.
    const std::vector<int> priority = constituents_by_priority(source);
    auto rank = [&](int k) {
      const auto at = std::find(priority.begin(), priority.end(), k);
      return at - priority.begin();
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return rank(a) < rank(b); });
  }
  for (const std::string& name : options.excluded) {
    const int k = find_constituent(source, name);
    if (k < 0) throw AnalysisError("no constituent \"" + name + "\" in " + source.description);
    candidates.erase(std::remove(candidates.begin(), candidates.end(), k), candidates.end());
  }
  if (options.low_pass) {
    // The filter's span: three running means of a day each.
    if (length_hours < 96.0)
      throw AnalysisError("a record of " + std::to_string(static_cast<int>(length_hours)) +
                          " hours is too short for the low-pass level: it needs four days");
    // What varies slower than twice a day is the level's, not the fit's.
    candidates.erase(
        std::remove_if(
            candidates.begin(), candidates.end(),
            [&](int k) {
              return source.constituents[static_cast<std::size_t>(k)].speed_degrees_per_hour < 7.5;
            }),
        candidates.end());
  }
  std::vector<int> kept, dropped;
  if (options.rayleigh_rule) {
    const RayleighChoice choice =
        rayleigh_choice(source, candidates, length_hours, step_hours, options.rayleigh);
    kept = choice.kept;
    dropped = choice.dropped;
  } else {
    kept = candidates;
  }
  // A record too short to tell M2 from the mean holds no tide worth a station, whatever
  // faster constituents it might separate.
  const int m2 = find_constituent(source, "M2");
  if (kept.empty() ||
      (options.rayleigh_rule && m2 >= 0 && std::find(kept.begin(), kept.end(), m2) == kept.end())) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "a record of %.1f hours is too short: at R = %g, M2 needs %.1f hours to be told "
                  "from the mean",
                  length_hours, options.rayleigh, options.rayleigh * 360.0 / 28.984104);
    throw AnalysisError(text);
  }

  // Inferences: the given ones, then the station files' relations for what was dropped.
  std::vector<Inference> inferences;
  auto is_kept = [&](int k) { return std::find(kept.begin(), kept.end(), k) != kept.end(); };
  std::vector<bool> carried(source.constituents.size(), false);
  for (const GivenInference& given : options.given_inferences) {
    const int k = find_constituent(source, given.name);
    const int r = find_constituent(source, given.reference);
    if (k < 0 || r < 0)
      throw AnalysisError("--infer " + given.name + ": no constituent \"" +
                          (k < 0 ? given.name : given.reference) + "\" in " + source.description);
    if (!is_kept(r))
      throw AnalysisError("--infer " + given.name + ": its reference " + given.reference +
                          " is not fitted in this record");
    if (is_kept(k)) kept.erase(std::find(kept.begin(), kept.end(), k));
    Inference inference{k, r, given.amplitude_ratio};
    inference.fixed_offset_radians = given.phase_offset_degrees * radians_per_degree;
    inferences.push_back(inference);
    carried[static_cast<std::size_t>(k)] = true;
  }
  if (options.infer && options.rayleigh_rule) {
    auto named = [&](int table_index) {
      return find_constituent(
          source, std::string(constituent_names[static_cast<std::size_t>(table_index)]));
    };
    const int n2 = named(constituent::N2);
    for (const InferenceRelation& relation : inference_relations(n2 >= 0 && is_kept(n2))) {
      const int k = named(relation.constituent), r = named(relation.amplitude_reference);
      const int first = named(relation.first), second = named(relation.second);
      if (k < 0 || r < 0 || first < 0 || second < 0) continue;
      // Only a candidate the Rayleigh rule dropped is inferred (not one left out or never
      // asked for).
      if (is_kept(k) || carried[static_cast<std::size_t>(k)]) continue;
      if (std::find(dropped.begin(), dropped.end(), k) == dropped.end()) continue;
      // ... and only beside its reference: the kept constituent nearest to it in frequency
      // (K2 beside S2, P1 beside K1), so that what the fit gives its reference holds it.
      auto speed = [&](int c) {
        return source.constituents[static_cast<std::size_t>(c)].speed_degrees_per_hour;
      };
      int nearest = kept.front();
      for (int c : kept)
        if (std::abs(speed(c) - speed(k)) < std::abs(speed(nearest) - speed(k))) nearest = c;
      if (nearest != r) continue;
      if (!is_kept(r) || !is_kept(first) || !is_kept(second)) continue;
      Inference inference{k, r, relation.amplitude_factor};
      inference.fixed = false;
      inference.first = first;
      inference.second = second;
      inference.epoch_factor = relation.epoch_factor;
      inferences.push_back(inference);
      carried[static_cast<std::size_t>(k)] = true;
    }
  }
  for (int k : dropped)
    if (!carried[static_cast<std::size_t>(k)])
      result.unresolved.push_back(source.constituents[static_cast<std::size_t>(k)].name);

  // The model.
  FitModel& model = result.model;
  for (const AnalysisConstituent& c : source.constituents)
    model.speed_radians_per_hour.push_back(c.speed_degrees_per_hour * radians_per_degree);
  model.segments = argument_segments(source, result.start_utc_seconds, result.end_utc_seconds,
                                     options.factors, options.month_clock_hours);
  model.trend = options.trend;
  model.trend_origin_utc_seconds = 0.5 * (result.start_utc_seconds + result.end_utc_seconds);
  model.trend_half_span_hours =
      std::max(0.5 * (result.end_utc_seconds - result.start_utc_seconds) / seconds_per_hour, 1.0);
  std::map<int, std::size_t> term_of;
  for (int k : kept) {
    term_of[k] = model.terms.size();
    model.terms.push_back({k, {}});
  }
  for (const Inference& inference : inferences)
    model.terms[term_of[inference.carrier]].riders.push_back(
        {inference.constituent, inference.amplitude_ratio, inference.fixed_offset_radians});

  // The fit; with inferences that follow the fitted phases, again with the offsets the last
  // fit gave until they settle (each fit moves them less; a noise-free record made at the
  // ratios is met exactly).
  auto phase_of = [&](const FitSolution& s, int k) {
    const std::size_t t = term_of.at(k);
    return std::atan2(s.b[t], s.a[t]);
  };
  // The weights: each reading's inverse noise variance (with `varying_noise`) times its
  // Cauchy weight (with `robust`); `noise_scale` is the square root of the first, by which
  // the Cauchy weights are taken of the residual scaled to a noise of one variance.
  std::vector<double> weights, noise_scale(result.values.size(), 1.0);
  const bool weighted = options.robust || options.varying_noise;
  auto next_weights = [&](const FitSolution& fit) {
    const std::size_t n = fit.residual.size();
    std::vector<double> scaled = fit.residual;  // what the Cauchy weights are taken of
    if (options.varying_noise) {
      // The residual's own low-pass is a surge's level, not noise of the tide's bands.
      const std::vector<double> slow =
          godin_low_pass(result.times, fit.residual, record.step_seconds);
      std::vector<double> squares(n);
      for (std::size_t i = 0; i < n; ++i) {
        scaled[i] = fit.residual[i] - slow[i];
        squares[i] = scaled[i] * scaled[i];
      }
      // Three days' running mean, the span of Godin's filter, so that a storm stands out,
      // and at least 120 readings, so that the estimate is not the noise's own: weights
      // from fewer follow the noise itself, and the intervals, which take them as known,
      // come out too narrow (a steady red noise of hourly readings, seeds 1 to 1000: a
      // day's 25 readings, 86 % of the intervals hold the truth; three days' 73, 93.0 %;
      // 97, 93.9 %; 120, 94.1 %).
      const double span_hours = std::max(73.0, 120.0 * record.step_seconds / seconds_per_hour);
      std::vector<double> variance =
          running_mean(result.times, squares, record.step_seconds, span_hours);
      std::vector<double> sorted = variance;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(n / 2), sorted.end());
      const double median = sorted[n / 2];
      for (std::size_t i = 0; i < n; ++i) {
        // At most ten times the median's weight, so that a stretch of a quiet sea (or the
        // rounding of a noise-free record) does not carry the fit alone.
        const double w = median > 0 ? std::min(median / std::max(variance[i], 1e-300), 10.0) : 1.0;
        noise_scale[i] = std::sqrt(w);
        scaled[i] *= noise_scale[i];
      }
    }
    std::vector<double> cauchy(n, 1.0);
    if (options.robust) {
      // Cauchy weights from the residual's scale (1.4826 MAD, a normal law's deviation).
      std::vector<double> magnitude(n);
      for (std::size_t i = 0; i < n; ++i) magnitude[i] = std::abs(scaled[i]);
      std::nth_element(magnitude.begin(), magnitude.begin() + static_cast<long>(n / 2),
                       magnitude.end());
      const double scale = 2.385 * 1.4826 * magnitude[n / 2];
      if (scale > 0)
        for (std::size_t i = 0; i < n; ++i)
          cauchy[i] = 1.0 / (1.0 + (scaled[i] / scale) * (scaled[i] / scale));
    }
    double change = 0;
    weights.resize(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double w = noise_scale[i] * noise_scale[i] * cauchy[i];
      change = std::max(change, std::abs(w - weights[i]));
      weights[i] = w;
    }
    return change;
  };
  // The non-tidal level of `low_pass`: the low-pass of the readings less the fitted tide,
  // about its mean (the mean level stays the fit's); the readings less it are fitted.
  std::vector<double> level(result.values.size(), 0.0), fitted_values = result.values;
  double value_scale = 0;
  for (double v : result.values) value_scale = std::max(value_scale, std::abs(v));
  auto next_level = [&](const FitSolution& fit) {
    const std::size_t n = fit.residual.size();
    std::vector<double> non_tidal(n);
    for (std::size_t i = 0; i < n; ++i) non_tidal[i] = level[i] + fit.residual[i];
    std::vector<double> next = godin_low_pass(result.times, non_tidal, record.step_seconds);
    double mean = 0;
    for (double v : next) mean += v;
    mean /= static_cast<double>(n);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      next[i] -= mean;
      change = std::max(change, std::abs(next[i] - level[i]));
      level[i] = next[i];
      fitted_values[i] = result.values[i] - level[i];
    }
    return value_scale > 0 ? change / value_scale : 0.0;
  };
  const bool follows = std::any_of(inferences.begin(), inferences.end(),
                                   [](const Inference& i) { return !i.fixed; });
  auto update_offsets = [&](const FitSolution& fit) {
    double largest_change = 0;
    for (const Inference& inference : inferences) {
      if (inference.fixed) continue;
      const double g_first = phase_of(fit, inference.first);
      const double g_second = phase_of(fit, inference.second);
      const double g_carrier = phase_of(fit, inference.carrier);
      const double difference = std::remainder(g_first - g_second, 2.0 * std::numbers::pi);
      const double offset = std::remainder(g_first - g_carrier, 2.0 * std::numbers::pi) +
                            inference.epoch_factor * difference;
      for (RiderTerm& rider : model.terms[term_of[inference.carrier]].riders)
        if (rider.constituent == inference.constituent) {
          largest_change =
              std::max(largest_change, std::abs(std::remainder(offset - rider.phase_offset_radians,
                                                               2.0 * std::numbers::pi)));
          rider.phase_offset_radians = offset;
        }
    }
    return largest_change;
  };
  try {
    FitWorkspace workspace = prepare_fit(model, result.times);
    result.solution = solve_prepared(workspace, model, fitted_values);
    result.fit_rounds = 1;
    // Weights and the level need each round's residual; the inferences' offsets alone do not.
    const bool full_rounds = weighted || options.low_pass;
    for (int round = 0; (follows || full_rounds) && round < 50; ++round) {
      const double offset_change = follows ? update_offsets(result.solution) : 0.0;
      const double weight_change = weighted ? next_weights(result.solution) : 0.0;
      const double level_change = options.low_pass ? next_level(result.solution) : 0.0;
      if (follows) refresh_rider_columns(workspace, model, result.times);
      // Rounds that only move the inferences' offsets need the unknowns alone; the last
      // one is solved in full below.
      result.solution = solve_prepared(workspace, model, fitted_values,
                                       weighted ? &weights : nullptr, !full_rounds);
      ++result.fit_rounds;
      if (offset_change < 1e-12 && weight_change < 1e-6 && level_change < 1e-9) break;
    }
    if (result.solution.residual.empty())
      result.solution = solve_prepared(workspace, model, fitted_values);
  } catch (const std::runtime_error& e) {
    throw AnalysisError(e.what());
  }
  const FitSolution& solution = result.solution;
  result.mean = solution.mean;
  result.trend_per_year = solution.trend_per_hour * hours_per_year;

  // The residual's statistics and its noise near each fitted frequency.
  // The residual reported is the readings' less the tide and the mean (the non-tidal level
  // of `low_pass` included, as the readings hold it).
  double sum = 0, sum_squares = 0, residual_squares = 0, level_squares = 0;
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    sum += result.values[i];
    sum_squares += result.values[i] * result.values[i];
    const double r = solution.residual[i] + level[i];
    residual_squares += r * r;
    level_squares += level[i] * level[i];
  }
  if (options.low_pass) {
    result.non_tidal = level;
    result.non_tidal_rms = std::sqrt(level_squares / static_cast<double>(level.size()));
  }
  if (weighted) result.weights = weights;
  const double n = static_cast<double>(result.values.size());
  const double variance = sum_squares / n - (sum / n) * (sum / n);
  result.residual_rms = std::sqrt(residual_squares / n);
  result.explained_variance = variance > 0 ? 1.0 - (residual_squares / n) / variance : 0.0;

  std::vector<double> fitted_cph, asked_cph;
  for (const FitTerm& term : model.terms) {
    fitted_cph.push_back(
        source.constituents[static_cast<std::size_t>(term.constituent)].speed_degrees_per_hour /
        360.0);
    for (const RiderTerm& rider : term.riders)
      fitted_cph.push_back(
          source.constituents[static_cast<std::size_t>(rider.constituent)].speed_degrees_per_hour /
          360.0);
  }
  for (const FitTerm& term : model.terms)
    asked_cph.push_back(
        source.constituents[static_cast<std::size_t>(term.constituent)].speed_degrees_per_hour /
        360.0);
  asked_cph.push_back(0.0);  // the mean
  // The intervals: the residual's spectrum near each frequency read as a white noise's
  // variance, times the fit's (weighted) inverse. With `varying_noise`, of the residual
  // scaled by each reading's noise (r / sigma, a noise of one variance where the weights
  // are right), as the weighted fit's inverse (A'WA)^-1 is in those units. The mean's
  // interval takes the non-tidal level of `low_pass` back into its residual: the mean is
  // uncertain by it.
  std::vector<double> whitened(solution.residual.size()), whitened_level(solution.residual.size());
  for (std::size_t i = 0; i < whitened.size(); ++i) {
    whitened[i] = solution.residual[i] * noise_scale[i];
    whitened_level[i] = (solution.residual[i] + level[i]) * noise_scale[i];
  }
  const std::vector<LocalNoise> noise =
      local_noise(result.times, whitened, record.step_seconds, fitted_cph, asked_cph);
  {
    const LocalNoise mean_noise =
        options.low_pass
            ? local_noise(result.times, whitened_level, record.step_seconds, fitted_cph, {0.0})
                  .front()
            : noise.back();
    result.mean_interval = student_t_975(std::max(mean_noise.degrees_of_freedom, 1)) *
                           std::sqrt(mean_noise.variance * solution.mean_inverse);
  }

  for (std::size_t t = 0; t < model.terms.size(); ++t) {
    const FitTerm& term = model.terms[t];
    const double a = solution.a[t], b = solution.b[t];
    const AmplitudePhase ap = amplitude_phase(a, b);
    // The standard errors of amplitude and phase from those of a and b, linearised
    // (T_TIDE's "linearized" intervals): var H = (a^2 vaa + 2ab vab + b^2 vbb) / H^2,
    // var G = (b^2 vaa - 2ab vab + a^2 vbb) / H^4.
    const auto& inv = solution.pair_inverse[t];
    const double s2 = noise[t].variance;
    const double vaa = s2 * inv[0], vab = s2 * inv[1], vbb = s2 * inv[2];
    const double h2 = std::max(ap.amplitude * ap.amplitude, 1e-300);
    const double sigma_h =
        std::sqrt(std::max((a * a * vaa + 2 * a * b * vab + b * b * vbb) / h2, 0.0));
    const double sigma_g =
        std::sqrt(std::max((b * b * vaa - 2 * a * b * vab + a * a * vbb) / (h2 * h2), 0.0));
    const double quantile = student_t_975(std::max(noise[t].degrees_of_freedom, 1));
    FittedConstituent fitted;
    fitted.position = term.constituent;
    fitted.name = source.constituents[static_cast<std::size_t>(term.constituent)].name;
    fitted.speed_degrees_per_hour =
        source.constituents[static_cast<std::size_t>(term.constituent)].speed_degrees_per_hour;
    fitted.amplitude = ap.amplitude;
    fitted.phase_degrees = degrees_0_360(ap.phase_radians / radians_per_degree);
    fitted.amplitude_interval = quantile * sigma_h;
    fitted.phase_interval = std::min(quantile * sigma_g / radians_per_degree, 180.0);
    fitted.snr = sigma_h > 0 ? (ap.amplitude / sigma_h) * (ap.amplitude / sigma_h) : INFINITY;
    result.constituents.push_back(fitted);
    for (const RiderTerm& rider : term.riders) {
      FittedConstituent inferred = fitted;
      inferred.position = rider.constituent;
      inferred.name = source.constituents[static_cast<std::size_t>(rider.constituent)].name;
      inferred.speed_degrees_per_hour =
          source.constituents[static_cast<std::size_t>(rider.constituent)].speed_degrees_per_hour;
      inferred.amplitude = rider.amplitude_ratio * fitted.amplitude;
      inferred.phase_degrees =
          degrees_0_360(fitted.phase_degrees + rider.phase_offset_radians / radians_per_degree);
      inferred.amplitude_interval = rider.amplitude_ratio * fitted.amplitude_interval;
      inferred.inferred = true;
      inferred.inferred_from = fitted.name;
      result.constituents.push_back(inferred);
    }
  }
  std::stable_sort(result.constituents.begin(), result.constituents.end(),
                   [](const FittedConstituent& x, const FittedConstituent& y) {
                     return x.amplitude > y.amplitude;
                   });
  return result;
}
