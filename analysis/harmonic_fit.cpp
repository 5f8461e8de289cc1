#include "analysis/harmonic_fit.h"

#include <Eigen/Cholesky>
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double seconds_per_hour = 3600.0;

// The segment that holds `utc_seconds`: the last one starting at or before it.
std::size_t segment_of(const FitModel& model, double utc_seconds, std::size_t from) {
  std::size_t s = from;
  while (s + 1 < model.segments.size() && model.segments[s + 1].from_utc_seconds <= utc_seconds)
    ++s;
  return s;
}

// The cosine and sine columns of one term at one instant.
void term_columns(const FitModel& model, const FitSegment& segment, const FitTerm& term,
                  double hours, double& c, double& s) {
  const auto k = static_cast<std::size_t>(term.constituent);
  const double theta = model.speed_radians_per_hour[k] * hours + segment.v0u_radians[k];
  c = segment.node_factor[k] * std::cos(theta);
  s = segment.node_factor[k] * std::sin(theta);
  for (const RiderTerm& rider : term.riders) {
    const auto r = static_cast<std::size_t>(rider.constituent);
    const double phi = model.speed_radians_per_hour[r] * hours + segment.v0u_radians[r] -
                       rider.phase_offset_radians;
    const double scale = rider.amplitude_ratio * segment.node_factor[r];
    c += scale * std::cos(phi);
    s += scale * std::sin(phi);
  }
}

// The row of the design matrix for one instant.
void design_row(const FitModel& model, std::size_t segment_index, double utc_seconds, double* row) {
  const FitSegment& segment = model.segments[segment_index];
  const double hours = (utc_seconds - segment.reference_utc_seconds) / seconds_per_hour;
  int column = 0;
  row[column++] = 1.0;
  if (model.trend)
    row[column++] = (utc_seconds - model.trend_origin_utc_seconds) / seconds_per_hour /
                    model.trend_half_span_hours;
  for (const FitTerm& term : model.terms) {
    term_columns(model, segment, term, hours, row[column], row[column + 1]);
    column += 2;
  }
}

int unknown_count(const FitModel& model) {
  return 1 + (model.trend ? 1 : 0) + 2 * static_cast<int>(model.terms.size());
}

}  // namespace

double fit_value(const FitModel& model, const FitSolution& solution, double utc_seconds) {
  const std::size_t segment = segment_of(model, utc_seconds, 0);
  std::vector<double> row(static_cast<std::size_t>(unknown_count(model)));
  design_row(model, segment, utc_seconds, row.data());
  double value = solution.mean * row[0];
  std::size_t column = 1;
  if (model.trend) value += solution.trend_per_hour * model.trend_half_span_hours * row[column++];
  for (std::size_t t = 0; t < model.terms.size(); ++t, column += 2)
    value += solution.a[t] * row[column] + solution.b[t] * row[column + 1];
  return value;
}

FitSolution solve_fit(const FitModel& model, const std::vector<double>& times,
                      const std::vector<double>& values, const std::vector<double>* weights) {
  const int p = unknown_count(model);
  const auto n = static_cast<Eigen::Index>(times.size());
  if (n <= p)
    throw std::runtime_error(std::to_string(times.size()) + " readings for " + std::to_string(p) +
                             " unknowns: a fit needs more readings than unknowns");
  // The design matrix, row by row (row-major so that each row is written in one go).
  Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> A(n, p);
  std::size_t segment = 0;
  for (Eigen::Index i = 0; i < n; ++i) {
    segment = segment_of(model, times[static_cast<std::size_t>(i)], segment);
    design_row(model, segment, times[static_cast<std::size_t>(i)], A.row(i).data());
  }
  const Eigen::Map<const Eigen::VectorXd> values_vector(values.data(), n);
  const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> unweighted =
      weights ? A : decltype(A)();
  Eigen::VectorXd y = values_vector;
  if (weights) {
    for (Eigen::Index i = 0; i < n; ++i) {
      const double root = std::sqrt((*weights)[static_cast<std::size_t>(i)]);
      A.row(i) *= root;
      y(i) *= root;
    }
  }

  // Normal equations by Cholesky, then one step of iterative refinement on the residual,
  // which brings the solution to the accuracy of a QR solve at a quarter of its cost for
  // the well-conditioned systems the Rayleigh rule leaves (the columns are all of size 1).
  Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(p, p);
  normal.selfadjointView<Eigen::Lower>().rankUpdate(A.transpose());
  normal = normal.selfadjointView<Eigen::Lower>();
  const Eigen::LLT<Eigen::MatrixXd> cholesky(normal);
  const Eigen::VectorXd diagonal = normal.diagonal();
  bool singular = cholesky.info() != Eigen::Success;
  if (!singular) {
    // The smallest pivot against its column's size: below 1e-10 the unknowns are as good as
    // dependent (two constituents too close for the record, or a gap that hides one).
    const Eigen::MatrixXd L = cholesky.matrixL();
    for (Eigen::Index j = 0; j < p; ++j)
      if (L(j, j) * L(j, j) < 1e-10 * diagonal(j)) singular = true;
  }
  if (singular)
    throw std::runtime_error(
        "the constituents cannot be told apart in this record (too short, or gaps hide them): "
        "raise the Rayleigh factor or give fewer constituents");
  Eigen::VectorXd x = cholesky.solve(A.transpose() * y);
  Eigen::VectorXd r = y - A * x;
  x += cholesky.solve(A.transpose() * r);
  r = weights ? Eigen::VectorXd(values_vector - unweighted * x) : Eigen::VectorXd(y - A * x);

  FitSolution solution;
  solution.unknowns = p;
  const Eigen::MatrixXd inverse = cholesky.solve(Eigen::MatrixXd::Identity(p, p));
  int column = 0;
  solution.mean = x(column);
  solution.mean_inverse = inverse(column, column);
  ++column;
  if (model.trend) solution.trend_per_hour = x(column++) / model.trend_half_span_hours;
  for (std::size_t t = 0; t < model.terms.size(); ++t, column += 2) {
    solution.a.push_back(x(column));
    solution.b.push_back(x(column + 1));
    solution.pair_inverse.push_back(
        {inverse(column, column), inverse(column, column + 1), inverse(column + 1, column + 1)});
  }
  solution.residual.assign(r.data(), r.data() + n);
  return solution;
}
