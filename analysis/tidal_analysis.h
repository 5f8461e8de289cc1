// The harmonic analysis of a record of readings: the constituents chosen by the Rayleigh
// criterion (or given), those too close to resolve inferred from a resolved one, a current
// turned onto its principal axis, the least-squares fit, and each constituent's amplitude
// and Greenwich phase with their 95 % intervals and signal-to-noise ratio.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis_constituents.h"
#include "analysis/harmonic_fit.h"
#include "analysis/principal_axis.h"
#include "analysis/readings.h"

// How the node factors and equilibrium arguments are taken.
//   yearly: as the published tables take them, once per calendar year (UTC): V0 at its
//     first instant, u and f at its middle (the catalogue's yearly convention). The constants then
//     reproduce a prediction made the same way exactly, whatever the record's length; a record over
//     a year boundary is fitted with each year's own factors.
//   record_middle: T_TIDE's way, V0, u and f at the record's middle, for records of a year or
//     less (over a year the factors' drift is no longer negligible).
//   monthly: as the station files' own prediction (velmar's cases, veltide's month by month)
//     takes them, once per calendar month of a clock `month_clock_hours` east: V0 at the
//     month's first 00:00, u and f at its middle; a station fitted so predicts its record in
//     velmar exactly.
enum class FactorConvention { yearly, record_middle, monthly };

// An inference given by the user: `name` fitted on the unknowns of `reference`, with its
// amplitude `amplitude_ratio` times the reference's and its phase `phase_offset_degrees`
// after it.
struct GivenInference {
  std::string name;
  std::string reference;
  double amplitude_ratio = 0;
  double phase_offset_degrees = 0;
};

struct AnalysisOptions {
  double rayleigh = 1.0;
  // The candidates by name ("station" stands for the station files' 37); none: the priority
  // list of rayleigh_selection. The Rayleigh rule chooses among them, or, when it is off,
  // every one is fitted.
  std::vector<std::string> constituents;
  bool rayleigh_rule = true;
  std::vector<std::string> excluded;  // never fitted nor inferred (a surge's "Mm" in a month)
  bool trend = false;
  FactorConvention factors = FactorConvention::yearly;
  double month_clock_hours = 0;  // the monthly convention's clock, hours east of Greenwich
  // Constituents dropped by the Rayleigh rule are inferred from resolved ones by the ratios
  // of the station files' inference, where that table's references are resolved and its
  // amplitude reference is the kept constituent nearest in frequency (K2 beside S2 and P1
  // beside K1 in a month; Nu2 beside N2, T2 and R2 beside S2 ...), unless `infer` is off.
  bool infer = true;
  std::vector<GivenInference> given_inferences;
  std::optional<double> flood_hint_degrees;
  // Iteratively reweighted least squares with Cauchy weights w = 1 / (1 + (r / (2.385 s))^2),
  // s the residual's median absolute deviation scaled to a standard deviation (as UTide's
  // robust fit, Codiga 2011): a surge's days count less than the tide's. Off: plain least
  // squares.
  bool robust = false;
  // The non-tidal level (a surge, the weather's and the season's slow changes) taken out
  // with the tide: Godin's 24-24-25 hour low-pass of the readings less the fitted tide,
  // about its own mean, is removed from the readings and the tide fitted again, until the
  // level settles (each round moves it by what the tide's fit takes of the last change,
  // which is small: the two live in different frequency bands). The long-period
  // constituents (under half a cycle a day: Sa, Ssa, Mm, MSf, Mf ...) pass the filter, so
  // they are left to that level and not fitted. Needs a record of at least four days.
  bool low_pass = false;
  // Weighted least squares with a noise variance that varies in time: the residual, less
  // its Godin low-pass (so a surge's slow rise does not count as noise, only what it does
  // to the tide's own bands), squared and averaged over three days (at least 120
  // readings), is each reading's noise variance, and each reading weighs its inverse
  // (relative to the median, at most 10); the weights are made again from each fit's
  // residual until they settle. A storm's days, whose tide the surge disturbs, then count
  // for what they hold. The intervals read the spectrum of the residual divided by each
  // reading's noise with the weighted inverse (A'WA)^-1. With `robust`, the Cauchy weights
  // are taken of the residual so divided.
  bool varying_noise = false;
};

// Refusal of a record that no fit can be made from; the message says why.
struct AnalysisError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FittedConstituent {
  std::string name;
  int position = 0;  // in the constituent source
  double speed_degrees_per_hour = 0;
  double amplitude = 0;           // station units
  double phase_degrees = 0;       // Greenwich phase lag G, [0, 360)
  double amplitude_interval = 0;  // half-width of the 95 % interval
  double phase_interval = 0;      // degrees
  double snr = 0;                 // (amplitude / its standard error)^2
  bool inferred = false;
  std::string inferred_from;  // the reference constituent of an inferred one
};

struct AnalysisResult {
  ReadingKind kind = ReadingKind::height;
  std::string units;
  double start_utc_seconds = 0, end_utc_seconds = 0;
  long reading_count = 0;
  double mean = 0;            // Z0: mean level, or a current's mean along its axis
  double mean_interval = 0;   // half-width of its 95 % interval
  double trend_per_year = 0;  // station units a year; 0 without --trend
  std::vector<FittedConstituent> constituents;  // largest amplitude first
  std::vector<std::string> unresolved;          // dropped by the Rayleigh rule, not inferred
  std::optional<PrincipalAxis> axis;            // currents
  double residual_rms = 0;                      // of the readings less the tide (and the mean)
  double non_tidal_rms = 0;                     // of the low-pass level taken out, with `low_pass`
  std::vector<double> non_tidal;                // that level at each reading, with `low_pass`
  std::vector<double> weights;    // each reading's weight in the last fit; empty: all 1
  double explained_variance = 0;  // the share of the readings' variance the fit explains
  FactorConvention factors = FactorConvention::yearly;
  std::string constituent_source;
  int fit_rounds = 0;  // least-squares solves made (inferences' offsets, robust weights)
  FitModel model;
  FitSolution solution;
  std::vector<double> times, values;  // what was fitted (a current's speed along its axis)
};

AnalysisResult analyse_readings(const ReadingRecord& record, const ConstituentSource& source,
                                const AnalysisOptions& options);

// The arguments of a span's instants by a convention: one segment for the record's middle,
// or one per calendar year (UTC) from the first year to the last.
std::vector<FitSegment> argument_segments(const ConstituentSource& source, double start_utc_seconds,
                                          double end_utc_seconds, FactorConvention convention,
                                          double month_clock_hours = 0);

// One constituent of a prediction from constants.
struct ConstituentConstant {
  int position = 0;  // in the source
  double amplitude = 0;
  double phase_degrees = 0;  // Greenwich
};
// The tide of `constants` about `mean` at an instant, with the arguments of `segments` (the
// fit's own model of the readings, so that a record made by it is fitted exactly).
double predicted_value(const ConstituentSource& source, const std::vector<FitSegment>& segments,
                       double mean, const std::vector<ConstituentConstant>& constants,
                       double utc_seconds);

// The source position of a constituent by a name as another table spells it: exactly, or
// ignoring case and parentheses ("(2N)2" is "2N2"), or by a known alias ("Lmbda2" "LAM2",
// "LDA2"); -1 when the source has none.
int find_constituent(const ConstituentSource& source, const std::string& name);
