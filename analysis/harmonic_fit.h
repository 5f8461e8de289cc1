// The least-squares engine of the analysis: the mean, an optional linear trend and each
// fitted constituent as a cosine and sine pair scaled by its node factor and shifted by its
// equilibrium argument, with inferred constituents riding on the pair of their reference.
#pragma once

#include <array>
#include <memory>
#include <vector>

// A constituent carried by another's unknowns: its amplitude is `amplitude_ratio` times the
// carrier's, its Greenwich phase the carrier's plus `phase_offset_radians`.
struct RiderTerm {
  int constituent = 0;  // position in the constituent source
  double amplitude_ratio = 0;
  double phase_offset_radians = 0;
};

// One pair of unknowns: a = H cos G, b = H sin G of the constituent (H amplitude,
// G Greenwich phase).
struct FitTerm {
  int constituent = 0;
  std::vector<RiderTerm> riders;
};

// A stretch of the record that shares one set of arguments: the value of constituent k at
// t (UTC seconds) is f[k] H cos(speed[k] (t - reference) + v0u[k] - G).
struct FitSegment {
  double from_utc_seconds = 0;  // first instant it covers
  double reference_utc_seconds = 0;
  std::vector<double> v0u_radians;  // every constituent of the source
  std::vector<double> node_factor;
};

struct FitModel {
  std::vector<double> speed_radians_per_hour;  // every constituent of the source
  std::vector<FitSegment> segments;            // in time order; the first covers all before it
  std::vector<FitTerm> terms;
  bool trend = false;
  double trend_origin_utc_seconds = 0;  // the trend is 0 here (the record's middle)
  double trend_half_span_hours = 1;     // the trend's unknown is its value at the record's end
};

struct FitSolution {
  double mean = 0;
  double trend_per_hour = 0;
  std::vector<double> a, b;  // per term
  // The unscaled inverse of the normal matrix (A'A)^-1 for each term's pair
  // {aa, ab, bb}, and for the mean.
  std::vector<std::array<double, 3>> pair_inverse;
  double mean_inverse = 0;
  std::vector<double> residual;  // per reading: value - fit
  int unknowns = 0;
};

// The model's value at one instant for a solution.
double fit_value(const FitModel& model, const FitSolution& solution, double utc_seconds);

// The fit of `values` at `times` (UTC seconds, increasing). Throws std::runtime_error when
// the unknowns cannot be told apart in this record (a singular or nearly singular normal
// matrix), or when there are no more readings than unknowns.
// With `weights` (one per reading, > 0), each reading's square counts that many times (the
// robust fit's reweighting); the residual stays unweighted.
FitSolution solve_fit(const FitModel& model, const std::vector<double>& times,
                      const std::vector<double>& values,
                      const std::vector<double>* weights = nullptr);

// The same in steps, for fits of the same readings that differ only in their riders' phase
// offsets or in their weights (the inference's fixed point, the robust fit's reweighting):
// the design matrix is made once, the unweighted normal matrix kept, and a change of offsets
// makes again only the columns of the terms that carry riders.
// The design matrix is held whole up to `held_numbers` numbers (n x p); past that its rows
// are made again a block at a time for every pass over the readings, so that the fit's
// memory is a block, the normal matrix and a few numbers a reading, however long the record.
struct FitWorkspaceState;
struct FitWorkspace {
  std::shared_ptr<FitWorkspaceState> state;
};
inline constexpr double fit_held_numbers = 16e6;  // 128 MB
FitWorkspace prepare_fit(const FitModel& model, const std::vector<double>& times,
                         double held_numbers = fit_held_numbers);
// After a change of the riders' offsets in `model`.
void refresh_rider_columns(FitWorkspace& workspace, const FitModel& model,
                           const std::vector<double>& times);
// With `unknowns_only` (and no weights), only the mean, trend and pairs are solved for, from
// the kept normal matrix and products, without a pass over the readings: no refinement, no
// residual and no inverse (the inference's intermediate rounds).
FitSolution solve_prepared(FitWorkspace& workspace, const FitModel& model,
                           const std::vector<double>& values,
                           const std::vector<double>* weights = nullptr,
                           bool unknowns_only = false);
