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

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

struct FitWorkspaceState {
  RowMatrix design;        // n x p, unweighted
  Eigen::MatrixXd normal;  // design' design, kept while no weights are used
  bool normal_valid = false;
  Eigen::VectorXd values;         // the readings of the last unweighted solve
  Eigen::VectorXd design_values;  // design' values
  bool design_values_valid = false;
};

namespace {

// The first column of each term's pair.
int term_column(const FitModel& model, std::size_t term) {
  return 1 + (model.trend ? 1 : 0) + 2 * static_cast<int>(term);
}

}  // namespace

FitWorkspace prepare_fit(const FitModel& model, const std::vector<double>& times) {
  const int p = unknown_count(model);
  const auto n = static_cast<Eigen::Index>(times.size());
  if (n <= p)
    throw std::runtime_error(std::to_string(times.size()) + " readings for " + std::to_string(p) +
                             " unknowns: a fit needs more readings than unknowns");
  // The design matrix is held whole: past 64 million numbers (512 MB) the record is refused
  // rather than let the machine run out of memory.
  if (static_cast<double>(n) * static_cast<double>(p) > 64e6)
    throw std::runtime_error(std::to_string(times.size()) + " readings for " + std::to_string(p) +
                             " unknowns are more than one fit holds: fit a shorter span, or fewer "
                             "readings (one an hour is plenty for a year)");
  FitWorkspace workspace{std::make_shared<FitWorkspaceState>()};
  // The design matrix, row by row (row-major so that each row is written in one go). Where
  // a row follows the one before at the same step in the same segment, each component's
  // cosine and sine are the last ones turned by its speed times the step (two products and
  // a sum each instead of a cosine and a sine); every 64th row, every change of step and
  // every segment starts afresh from the cosine and sine themselves, so that the turns'
  // rounding (1e-16 a turn) never grows past 1e-14.
  struct Component {
    int term;
    int constituent;
    double scale;
    double cos_offset, sin_offset;
    double c = 1, s = 0;                // cos and sin of speed x hours + V0+u
    double turn_cos = 1, turn_sin = 0;  // of speed x the step
  };
  std::vector<Component> components;
  for (std::size_t t = 0; t < model.terms.size(); ++t) {
    components.push_back({static_cast<int>(t), model.terms[t].constituent, 1.0, 1.0, 0.0});
    for (const RiderTerm& r : model.terms[t].riders)
      components.push_back({static_cast<int>(t), r.constituent, r.amplitude_ratio,
                            std::cos(r.phase_offset_radians), std::sin(r.phase_offset_radians)});
  }
  RowMatrix& A = workspace.state->design;
  A.resize(n, p);
  std::size_t segment = 0;
  double last_step = -1;
  for (Eigen::Index i = 0; i < n; ++i) {
    const double utc = times[static_cast<std::size_t>(i)];
    const std::size_t here = segment_of(model, utc, segment);
    const double step =
        i > 0 ? (utc - times[static_cast<std::size_t>(i - 1)]) / seconds_per_hour : 0.0;
    const bool turn = i > 0 && here == segment && step == last_step && i % 64 != 0;
    segment = here;
    const FitSegment& s = model.segments[segment];
    const double hours = (utc - s.reference_utc_seconds) / seconds_per_hour;
    if (!turn && i > 0 && step != last_step) {
      for (Component& c : components) {
        const double angle =
            model.speed_radians_per_hour[static_cast<std::size_t>(c.constituent)] * step;
        c.turn_cos = std::cos(angle);
        c.turn_sin = std::sin(angle);
      }
      last_step = step;
    } else if (i == 1) {
      last_step = step;
    }
    double* row = A.row(i).data();
    int column = 0;
    row[column++] = 1.0;
    if (model.trend)
      row[column++] =
          (utc - model.trend_origin_utc_seconds) / seconds_per_hour / model.trend_half_span_hours;
    for (Eigen::Index k = column; k < p; ++k) row[k] = 0.0;
    for (Component& c : components) {
      const auto k = static_cast<std::size_t>(c.constituent);
      if (turn) {
        const double next_c = c.c * c.turn_cos - c.s * c.turn_sin;
        c.s = c.s * c.turn_cos + c.c * c.turn_sin;
        c.c = next_c;
      } else {
        const double theta = model.speed_radians_per_hour[k] * hours + s.v0u_radians[k];
        c.c = std::cos(theta);
        c.s = std::sin(theta);
      }
      const double scale = c.scale * s.node_factor[k];
      // cos(theta - offset) and sin(theta - offset).
      row[column + 2 * c.term] += scale * (c.c * c.cos_offset + c.s * c.sin_offset);
      row[column + 2 * c.term + 1] += scale * (c.s * c.cos_offset - c.c * c.sin_offset);
    }
  }
  return workspace;
}

void refresh_rider_columns(FitWorkspace& workspace, const FitModel& model,
                           const std::vector<double>& times) {
  FitWorkspaceState& w = *workspace.state;
  std::vector<Eigen::Index> changed;
  for (std::size_t t = 0; t < model.terms.size(); ++t)
    if (!model.terms[t].riders.empty()) changed.push_back(term_column(model, t));
  if (changed.empty()) return;
  std::size_t segment = 0;
  for (Eigen::Index i = 0; i < w.design.rows(); ++i) {
    const double utc = times[static_cast<std::size_t>(i)];
    segment = segment_of(model, utc, segment);
    const FitSegment& s = model.segments[segment];
    const double hours = (utc - s.reference_utc_seconds) / seconds_per_hour;
    for (std::size_t t = 0; t < model.terms.size(); ++t) {
      if (model.terms[t].riders.empty()) continue;
      const Eigen::Index c = term_column(model, t);
      term_columns(model, s, model.terms[t], hours, w.design(i, c), w.design(i, c + 1));
    }
  }
  // The normal matrix's rows and columns of the changed unknowns, made again: n p each
  // instead of the n p^2 of the whole.
  if (w.normal_valid) {
    for (Eigen::Index c : changed) {
      const Eigen::MatrixXd columns = w.design.transpose() * w.design.middleCols(c, 2);
      w.normal.middleCols(c, 2) = columns;
      w.normal.middleRows(c, 2) = columns.transpose();
    }
  }
  if (w.design_values_valid)
    for (Eigen::Index c : changed)
      w.design_values.segment(c, 2) = w.design.middleCols(c, 2).transpose() * w.values;
}

FitSolution solve_prepared(FitWorkspace& workspace, const FitModel& model,
                           const std::vector<double>& values, const std::vector<double>* weights,
                           bool unknowns_only) {
  FitWorkspaceState& w = *workspace.state;
  const RowMatrix& A = w.design;
  const Eigen::Index n = A.rows();
  const Eigen::Index p = A.cols();
  const Eigen::Map<const Eigen::VectorXd> y(values.data(), n);
  Eigen::VectorXd root_weight;
  if (weights) {
    root_weight.resize(n);
    for (Eigen::Index i = 0; i < n; ++i)
      root_weight(i) = std::sqrt((*weights)[static_cast<std::size_t>(i)]);
  }

  // Normal equations by Cholesky, then one step of iterative refinement on the residual,
  // which brings the solution to the accuracy of a QR solve at a quarter of its cost for
  // the well-conditioned systems the Rayleigh rule leaves (the columns are all of size 1).
  Eigen::MatrixXd weighted_normal;
  if (weights) {
    const RowMatrix scaled = root_weight.asDiagonal() * A;
    weighted_normal = Eigen::MatrixXd::Zero(p, p);
    weighted_normal.selfadjointView<Eigen::Lower>().rankUpdate(scaled.transpose());
    weighted_normal = weighted_normal.selfadjointView<Eigen::Lower>();
  } else if (!w.normal_valid) {
    w.normal = Eigen::MatrixXd::Zero(p, p);
    w.normal.selfadjointView<Eigen::Lower>().rankUpdate(A.transpose());
    w.normal = w.normal.selfadjointView<Eigen::Lower>();
    w.normal_valid = true;
  }
  const Eigen::MatrixXd& normal = weights ? weighted_normal : w.normal;
  const Eigen::LLT<Eigen::MatrixXd> cholesky(normal);
  if (!weights && (!w.design_values_valid || w.values.size() != n || w.values != y)) {
    w.values = y;
    w.design_values = A.transpose() * y;
    w.design_values_valid = true;
  }
  bool singular = cholesky.info() != Eigen::Success;
  if (!singular) {
    // The smallest pivot against its column's size: below 1e-10 the unknowns are as good as
    // dependent (two constituents too close for the record, or a gap that hides one).
    const Eigen::MatrixXd L = cholesky.matrixL();
    for (Eigen::Index j = 0; j < p; ++j)
      if (L(j, j) * L(j, j) < 1e-10 * normal(j, j)) singular = true;
  }
  if (singular)
    throw std::runtime_error(
        "the constituents cannot be told apart in this record (too short, or gaps hide them): "
        "raise the Rayleigh factor or give fewer constituents");
  // A' W y and A' W r, with W the weights (1 without them).
  auto weighted_product = [&](const Eigen::VectorXd& v) -> Eigen::VectorXd {
    if (!weights) return A.transpose() * v;
    return A.transpose() * (root_weight.cwiseProduct(root_weight).cwiseProduct(v));
  };
  Eigen::VectorXd x = cholesky.solve(weights ? weighted_product(y) : w.design_values);
  FitSolution solution;
  solution.unknowns = static_cast<int>(p);
  if (unknowns_only && !weights) {
    int column = 1;
    solution.mean = x(0);
    if (model.trend) solution.trend_per_hour = x(column++) / model.trend_half_span_hours;
    for (std::size_t t = 0; t < model.terms.size(); ++t, column += 2) {
      solution.a.push_back(x(column));
      solution.b.push_back(x(column + 1));
    }
    return solution;
  }
  Eigen::VectorXd r = y - A * x;
  x += cholesky.solve(weighted_product(r));
  r = y - A * x;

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

FitSolution solve_fit(const FitModel& model, const std::vector<double>& times,
                      const std::vector<double>& values, const std::vector<double>* weights) {
  FitWorkspace workspace = prepare_fit(model, times);
  return solve_prepared(workspace, model, values, weights);
}
