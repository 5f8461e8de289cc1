// The yearly method: each UTC year's factors from the constituent catalogue, every
// constituent of the station, and the every-turn search on each year's curve.
#include "forecast/yearly_prediction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "forecast/every_turn.h"
#include "forecast/output_clock.h"
#include "harmonic/angles.h"
#include "harmonic/constituent_catalogue.h"
#include "harmonic/sign.h"

namespace {

constexpr double seconds_per_hour = 3600;
// A turn or slack of one year's curve found this close to the year's ends is also searched
// for on the neighbouring year's curve, and kept once.
constexpr double seam_hours = 0.2;
constexpr double same_event_seconds = 0.1 * seconds_per_hour;

int year_of(double utc_seconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(utc_seconds));
  return read_clock(standard_time_clock(0), whole).year;
}

const YearTerms& year_terms(YearlyPrediction& p, int year) {
  const auto found = p.years.find(year);
  if (found != p.years.end()) return found->second;
  YearTerms y;
  y.start_utc_seconds = static_cast<double>(*days_since_1970(year, 1, 1)) * 86400;
  y.end_utc_seconds = static_cast<double>(*days_since_1970(year + 1, 1, 1)) * 86400;
  const std::vector<CatalogueFactors> f = catalogue_factors_of_year(year);
  for (const YearlyConstituent& c : p.constituents) {
    const CatalogueFactors& k = f[static_cast<std::size_t>(c.catalogue_index)];
    y.speed.push_back(k.speed);
    y.amplitude_factor.push_back(c.amplitude * k.node_factor);
    y.phase.push_back(k.equilibrium_argument - c.phase);
  }
  return p.years.emplace(year, std::move(y)).first->second;
}

PredictionSample sample_of(const YearlyPrediction& p, const YearTerms& y, double hours) {
  double sum = 0;
  PredictionSample s;
  for (std::size_t k = 0; k < y.speed.size(); ++k) {
    const double x = y.speed[k] * hours + y.phase[k];
    const double a = y.amplitude_factor[k];
    const double c = std::cos(x), si = std::sin(x);
    sum += a * c;
    s.tide_rate -= a * y.speed[k] * si;
    s.tide_acceleration -= a * y.speed[k] * y.speed[k] * c;
  }
  // A hydraulic current is the signed root of the sum; its rate and acceleration stay the
  // sum's, which turn where the current turns.
  if (p.signed_root) sum = sign_of(sum) * std::sqrt(std::fabs(sum));
  s.tide_value = sum + p.z0;
  return s;
}

// Each constituent's phasor at `hours` (on the year's origin) computed afresh from the
// cosine and sine, a * (cos x, sin x), and its turn per step of `step_hours`.
void anchor_phasors(const YearTerms& y, double hours, double step_hours, std::vector<double>& re,
                    std::vector<double>& im, std::vector<double>& turn_re,
                    std::vector<double>& turn_im) {
  for (std::size_t k = 0; k < y.speed.size(); ++k) {
    const double x = y.speed[k] * hours + y.phase[k];
    const double a = y.amplitude_factor[k];
    re[k] = a * std::cos(x);
    im[k] = a * std::sin(x);
    turn_re[k] = std::cos(y.speed[k] * step_hours);
    turn_im[k] = std::sin(y.speed[k] * step_hours);
  }
}

// Four doubles: one register under AVX2, two under SSE2. Aligned as a double is, so that
// they may lie in any vector's storage (the loads are the unaligned ones).
typedef double Lanes __attribute__((vector_size(32), aligned(8)));
constexpr std::size_t lanes = 4;

// The sampling grid's rotation over one year's curve, four constituents at a time (the last
// padded with zero amplitudes): each one's phasor scaled by its speed, a w (cos x, sin x),
// its turn per step and its speed.
struct GridGroup {
  Lanes re{}, im{}, turn_re{}, turn_im{}, speed{};
};

std::vector<GridGroup> grid_rotation(const YearTerms& y, double step_hours) {
  std::vector<GridGroup> g((y.speed.size() + lanes - 1) / lanes);
  for (std::size_t k = 0; k < y.speed.size(); ++k) {
    g[k / lanes].turn_re[k % lanes] = std::cos(y.speed[k] * step_hours);
    g[k / lanes].turn_im[k % lanes] = std::sin(y.speed[k] * step_hours);
    g[k / lanes].speed[k % lanes] = y.speed[k];
  }
  return g;
}

// `count` samples of the rate and the acceleration, the phasors turned from one to the next:
// rate -sum Im(a w e^ix), acceleration -sum w Re(a w e^ix), summed lane by lane and then
// the four lanes, in the same order on every processor.
[[gnu::always_inline]] inline void rates_loop(GridGroup* __restrict groups, std::size_t count,
                                              std::size_t samples,
                                              PredictionSample* __restrict out) {
  for (std::size_t j = 0; j < samples; ++j) {
    Lanes rate{}, acceleration{};
    for (std::size_t i = 0; i < count; ++i) {
      GridGroup& g = groups[i];
      rate -= g.im;
      acceleration -= g.speed * g.re;
      const Lanes r = g.re * g.turn_re - g.im * g.turn_im;
      g.im = g.re * g.turn_im + g.im * g.turn_re;
      g.re = r;
    }
    out[j].tide_rate = (rate[0] + rate[1]) + (rate[2] + rate[3]);
    out[j].tide_acceleration =
        (acceleration[0] + acceleration[1]) + (acceleration[2] + acceleration[3]);
  }
}

using RatesLoop = void (*)(GridGroup*, std::size_t, std::size_t, PredictionSample*);

void rates_portable(GridGroup* __restrict groups, std::size_t count, std::size_t samples,
                    PredictionSample* __restrict out) {
  rates_loop(groups, count, samples, out);
}

// Compiled a second time for AVX2 where the processor has it, chosen once when the program
// starts; none of the products is fused, so both give the same doubles.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void rates_avx2(GridGroup* __restrict groups, std::size_t count,
                                                std::size_t samples,
                                                PredictionSample* __restrict out) {
  rates_loop(groups, count, samples, out);
}

const RatesLoop rates_of_grid = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? rates_avx2 : rates_portable;
}();
#else
const RatesLoop rates_of_grid = rates_portable;
#endif

// The rates and accelerations of `count` times from `from_hours` (on the year's origin),
// `step_hours` apart (the step `g` turns by), each phasor computed afresh from the cosine
// every rotation_anchor_steps and turned by its constant rotation between: as sample_of
// gives them, to within rounding.
void rates_at_step(std::vector<GridGroup>& g, const YearTerms& y, double from_hours,
                   double step_hours, std::size_t count, PredictionSample* out) {
  for (std::size_t i = 0; i < count; i += rotation_anchor_steps) {
    const double hours = from_hours + static_cast<double>(i) * step_hours;
    for (std::size_t k = 0; k < y.speed.size(); ++k) {
      const double x = y.speed[k] * hours + y.phase[k];
      const double aw = y.amplitude_factor[k] * y.speed[k];
      g[k / lanes].re[k % lanes] = aw * std::cos(x);
      g[k / lanes].im[k % lanes] = aw * std::sin(x);
    }
    rates_of_grid(g.data(), g.size(), std::min(rotation_anchor_steps, count - i), out + i);
  }
}

EventKind kind_of_turn(const CurveTurn& t, bool current) {
  if (!current) return t.maximum ? EventKind::high : EventKind::low;
  const double value = t.sample.tide_value;
  if (t.maximum) return value > 0 ? EventKind::flood : EventKind::min_ebb;
  return value < 0 ? EventKind::ebb : EventKind::min_flood;
}

// The events of one year's curve over the part of [from, to) in that year, reaching
// seam_hours beyond the year's ends.
std::vector<StationEvent> events_of_year(YearlyPrediction& p, int year, double from, double to) {
  const YearTerms& y = year_terms(p, year);
  const CurveAt curve = [&p, &y](double hours) { return sample_of(p, y, hours); };
  const double length_hours = (y.end_utc_seconds - y.start_utc_seconds) / seconds_per_hour;
  // The search's grid lies on whole steps from the year's start, so that an event comes out
  // the same whatever span asked for it.
  const double first =
      std::floor(
          std::max(-seam_hours, (from - y.start_utc_seconds) / seconds_per_hour - seam_hours) /
          turn_sampling_hours) *
      turn_sampling_hours;
  const double last = std::min(length_hours + seam_hours,
                               (to - y.start_utc_seconds) / seconds_per_hour + seam_hours);
  std::vector<GridGroup> rotation = grid_rotation(y, turn_sampling_hours);
  const CurveGrid grid = [&rotation, &y](double from_hours, double step_hours, std::size_t count,
                                         PredictionSample* samples) {
    rates_at_step(rotation, y, from_hours, step_hours, count, samples);
  };
  // The turns and slacks are closed in on by the sum's series about each step, the sum's
  // value through 0 under a hydraulic current's root where the root is -z0.
  const CosineSeriesTerms series_terms =
      cosine_series_terms(y.amplitude_factor.data(), y.speed.data(), y.phase.data(), y.speed.size(),
                          turn_series_radius);
  const CurveSeriesAt series = [&p, &series_terms](double center, double radius, CurveSeries& s) {
    if (radius > series_terms.radius) {
      s.radius = -1;
      return;
    }
    series_of_cosines(series_terms, center, s);
    s.sum_at_zero_value = p.signed_root ? -p.z0 * std::fabs(p.z0) : -p.z0;
    // The root's and z0's rounding.
    s.value_error += 256 * std::numeric_limits<double>::epsilon() * (p.z0 * p.z0 + std::fabs(p.z0));
  };
  const std::vector<CurveTurn> turns =
      every_turn(curve, first, last, turn_sampling_hours, grid, series);
  std::vector<StationEvent> events;
  const auto utc = [&y](double hours) { return y.start_utc_seconds + hours * seconds_per_hour; };
  for (const CurveTurn& t : turns)
    events.push_back({utc(t.hours), kind_of_turn(t, p.current), t.sample.tide_value});
  if (p.current) {
    // The zero crossings of the value, z0 included: of the sum itself when there is no
    // permanent current; the search between turns holds either way.
    for (double hours :
         every_zero_crossing(curve, turns, -seam_hours, length_hours + seam_hours, series))
      events.push_back({utc(hours), EventKind::slack, 0});
  }
  std::sort(events.begin(), events.end(), [](const StationEvent& a, const StationEvent& b) {
    return a.utc_seconds < b.utc_seconds;
  });
  return events;
}

bool has_same_event(const std::vector<StationEvent>& events, const StationEvent& e) {
  return std::any_of(events.begin(), events.end(), [&e](const StationEvent& other) {
    return other.kind == e.kind &&
           std::fabs(other.utc_seconds - e.utc_seconds) < same_event_seconds;
  });
}

}  // namespace

YearlyPrediction yearly_prediction(const StationData& station,
                                   const std::vector<FactConstituent>& all,
                                   double standard_offset_hours) {
  YearlyPrediction p;
  p.z0 = station.z0;
  p.signed_root = is_hydraulic(kind_of(station));
  p.current = is_current(kind_of(station));
  if (!all.empty()) {
    p.whole_source_set = true;
    for (const FactConstituent& c : all) {
      const std::optional<int> k = find_catalogue_constituent(c.name);
      if (!k) {
        p.undefined.push_back(c.name);
        continue;
      }
      if (c.amplitude == 0) continue;
      p.constituents.push_back({*k, c.amplitude, c.phase_deg * deg_to_rad});
    }
    return p;
  }
  for (int k = 0; k < constituent_count; ++k) {
    if (station.amplitude[static_cast<std::size_t>(k)] == 0) continue;
    const int index = *find_catalogue_constituent(constituent_names[static_cast<std::size_t>(k)]);
    const double speed_deg = catalogue_speed(index) / deg_to_rad;
    const double g = station.epoch[static_cast<std::size_t>(k)] - speed_deg * standard_offset_hours;
    p.constituents.push_back(
        {index, station.amplitude[static_cast<std::size_t>(k)], g * deg_to_rad});
  }
  return p;
}

PredictionSample yearly_sample(YearlyPrediction& p, double utc_seconds) {
  const YearTerms& y = year_terms(p, year_of(utc_seconds));
  return sample_of(p, y, (utc_seconds - y.start_utc_seconds) / seconds_per_hour);
}

void yearly_values_at_step(YearlyPrediction& p, double from_utc, double step_seconds,
                           std::size_t count, double* values) {
  std::vector<double> re, im, turn_re, turn_im;
  std::size_t i = 0;
  while (i < count) {
    const double t = from_utc + static_cast<double>(i) * step_seconds;
    const YearTerms& y = year_terms(p, year_of(t));
    // The instants of this year from t, at most rotation_anchor_steps of them.
    std::size_t n = 1;
    while (n < rotation_anchor_steps && i + n < count &&
           from_utc + static_cast<double>(i + n) * step_seconds < y.end_utc_seconds)
      ++n;
    // The phasors at t exactly, as sample_of computes them, and each one's turn per step.
    const std::size_t terms = y.speed.size();
    re.resize(terms);
    im.resize(terms);
    turn_re.resize(terms);
    turn_im.resize(terms);
    const double hours = (t - y.start_utc_seconds) / seconds_per_hour;
    const double step_hours = step_seconds / seconds_per_hour;
    anchor_phasors(y, hours, step_hours, re, im, turn_re, turn_im);
    for (std::size_t j = 0; j < n; ++j) {
      double sum = 0;
      for (std::size_t k = 0; k < terms; ++k) sum += re[k];
      if (p.signed_root) sum = sign_of(sum) * std::sqrt(std::fabs(sum));
      values[i + j] = sum + p.z0;
      for (std::size_t k = 0; k < terms; ++k) {
        const double r = re[k] * turn_re[k] - im[k] * turn_im[k];
        im[k] = re[k] * turn_im[k] + im[k] * turn_re[k];
        re[k] = r;
      }
    }
    i += n;
  }
}

std::vector<StationEvent> yearly_events(YearlyPrediction& p, std::int64_t from_utc,
                                        std::int64_t to_utc) {
  const double from = static_cast<double>(from_utc), to = static_cast<double>(to_utc);
  std::vector<StationEvent> kept, near_seams;
  for (int year = year_of(from);; ++year) {
    const YearTerms& y = year_terms(p, year);
    if (y.start_utc_seconds >= to) break;
    for (const StationEvent& e : events_of_year(p, year, from, to)) {
      if (e.utc_seconds >= y.start_utc_seconds && e.utc_seconds < y.end_utc_seconds) {
        kept.push_back(e);
      } else {
        near_seams.push_back(e);
      }
    }
  }
  // A turn that each year's curve put on the other side of the seam is kept once, as the
  // curve that found it on its neighbour's side has it.
  std::vector<StationEvent> lost;
  for (const StationEvent& e : near_seams)
    if (!has_same_event(kept, e) && !has_same_event(lost, e)) lost.push_back(e);
  kept.insert(kept.end(), lost.begin(), lost.end());
  std::erase_if(kept,
                [&](const StationEvent& e) { return e.utc_seconds < from || e.utc_seconds >= to; });
  std::sort(kept.begin(), kept.end(), [](const StationEvent& a, const StationEvent& b) {
    return a.utc_seconds < b.utc_seconds;
  });
  return kept;
}
