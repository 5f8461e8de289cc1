#include "analysis/harmonic_fit.h"

#include <Eigen/Cholesky>
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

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
  std::vector<double> times;
  Eigen::Index unknowns = 0;
  // The design matrix n x p, unweighted, when it is held whole; else its rows are made
  // again, a block at a time, for every pass over the readings.
  bool held = false;
  RowMatrix design;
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

// Rows of a block: a multiple of 64, so that every block starts where the rows' turning
// starts afresh anyway, and a block's rows are the very doubles of the whole matrix's.
constexpr Eigen::Index block_rows = 4096;

// Rows [from, to) of the design matrix into `rows` (to - from rows of p), from the model's
// riders as they stand. Where a row follows the one before at the same step in the same
// segment, each component's cosine and sine are the last ones turned by its speed times the
// step (two products and a sum each instead of a cosine and a sine); every 64th row, every
// change of step and every segment starts afresh from the cosine and sine themselves, so
// that the turns' rounding (1e-16 a turn) never grows past 1e-14.
void make_rows(const FitModel& model, const std::vector<double>& times, Eigen::Index from,
               Eigen::Index to, double* rows, Eigen::Index p) {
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
  std::size_t segment = segment_of(model, times[static_cast<std::size_t>(from)], 0);
  double last_step = -1;
  for (Eigen::Index i = from; i < to; ++i) {
    const double utc = times[static_cast<std::size_t>(i)];
    const std::size_t here = segment_of(model, utc, segment);
    const double step =
        i > 0 ? (utc - times[static_cast<std::size_t>(i - 1)]) / seconds_per_hour : 0.0;
    const bool turn = i > from && here == segment && step == last_step && i % 64 != 0;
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
    }
    double* row = rows + (i - from) * p;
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
}

// `visit(from, rows)` for each block of the design matrix in order: the held matrix's
// rows, or rows made for the block.
template <typename Visit>
void for_each_block(const FitWorkspaceState& w, const FitModel& model, Visit visit) {
  const auto n = static_cast<Eigen::Index>(w.times.size());
  const Eigen::Index p = w.unknowns;
  RowMatrix made;
  for (Eigen::Index from = 0; from < n; from += block_rows) {
    const Eigen::Index count = std::min(block_rows, n - from);
    if (w.held) {
      visit(from, w.design.middleRows(from, count));
    } else {
      made.resize(count, p);
      make_rows(model, w.times, from, from + count, made.data(), p);
      visit(from, std::as_const(made));
    }
  }
}

// A' diag(scale) v, blockwise (scale none: A' v).
Eigen::VectorXd transposed_product(const FitWorkspaceState& w, const FitModel& model,
                                   const Eigen::VectorXd& v, const Eigen::VectorXd* scale) {
  Eigen::VectorXd sum = Eigen::VectorXd::Zero(w.unknowns);
  for_each_block(w, model, [&](Eigen::Index from, const auto& rows) {
    const Eigen::Index count = rows.rows();
    if (scale)
      sum.noalias() +=
          rows.transpose() * (scale->segment(from, count).cwiseProduct(v.segment(from, count)));
    else
      sum.noalias() += rows.transpose() * v.segment(from, count);
  });
  return sum;
}

// A' diag(root)^2 A, blockwise (root none: A' A).
Eigen::MatrixXd normal_matrix(const FitWorkspaceState& w, const FitModel& model,
                              const Eigen::VectorXd* root) {
  Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(w.unknowns, w.unknowns);
  for_each_block(w, model, [&](Eigen::Index from, const auto& rows) {
    if (root) {
      const RowMatrix scaled = root->segment(from, rows.rows()).asDiagonal() * rows;
      normal.selfadjointView<Eigen::Lower>().rankUpdate(scaled.transpose());
    } else {
      normal.selfadjointView<Eigen::Lower>().rankUpdate(rows.transpose());
    }
  });
  return normal.selfadjointView<Eigen::Lower>();
}

}  // namespace

FitWorkspace prepare_fit(const FitModel& model, const std::vector<double>& times,
                         double held_numbers) {
  const int p = unknown_count(model);
  const auto n = static_cast<Eigen::Index>(times.size());
  if (n <= p)
    throw std::runtime_error(std::to_string(times.size()) + " readings for " + std::to_string(p) +
                             " unknowns: a fit needs more readings than unknowns");
  FitWorkspace workspace{std::make_shared<FitWorkspaceState>()};
  FitWorkspaceState& w = *workspace.state;
  w.times = times;
  w.unknowns = p;
  // The design matrix is held whole up to `held_numbers` numbers (each pass over the
  // readings then reads it instead of making its rows again); past them, a decade of
  // six-minute readings say, its rows are made a block at a time for every pass, in memory
  // of a block and the p x p normal matrix.
  w.held = static_cast<double>(n) * static_cast<double>(p) <= held_numbers;
  if (w.held) {
    w.design.resize(n, p);
    for (Eigen::Index from = 0; from < n; from += block_rows)
      make_rows(model, times, from, std::min(n, from + block_rows), w.design.row(from).data(), p);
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
  if (w.held) {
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
  }
  // The normal matrix's rows and columns of the changed unknowns, made again: n p each
  // instead of the n p^2 of the whole (the rows made again first when they are not held).
  if (!w.normal_valid && !w.design_values_valid) return;
  std::vector<Eigen::MatrixXd> columns(changed.size(), Eigen::MatrixXd::Zero(w.unknowns, 2));
  std::vector<Eigen::Vector2d> products(changed.size(), Eigen::Vector2d::Zero());
  for_each_block(w, model, [&](Eigen::Index from, const auto& rows) {
    for (std::size_t k = 0; k < changed.size(); ++k) {
      if (w.normal_valid) columns[k].noalias() += rows.transpose() * rows.middleCols(changed[k], 2);
      if (w.design_values_valid)
        products[k].noalias() +=
            rows.middleCols(changed[k], 2).transpose() * w.values.segment(from, rows.rows());
    }
  });
  for (std::size_t k = 0; k < changed.size(); ++k) {
    if (w.normal_valid) {
      w.normal.middleCols(changed[k], 2) = columns[k];
      w.normal.middleRows(changed[k], 2) = columns[k].transpose();
    }
    if (w.design_values_valid) w.design_values.segment(changed[k], 2) = products[k];
  }
}

FitSolution solve_prepared(FitWorkspace& workspace, const FitModel& model,
                           const std::vector<double>& values, const std::vector<double>* weights,
                           bool unknowns_only) {
  FitWorkspaceState& w = *workspace.state;
  const auto n = static_cast<Eigen::Index>(w.times.size());
  const Eigen::Index p = w.unknowns;
  const Eigen::Map<const Eigen::VectorXd> y(values.data(), n);
  Eigen::VectorXd root_weight, weight;
  if (weights) {
    weight = Eigen::Map<const Eigen::VectorXd>(weights->data(), n);
    root_weight = weight.cwiseSqrt();
  }

  // Normal equations by Cholesky, then one step of iterative refinement on the residual,
  // which brings the solution to the accuracy of a QR solve at a quarter of its cost for
  // the well-conditioned systems the Rayleigh rule leaves (the columns are all of size 1).
  Eigen::MatrixXd weighted_normal;
  if (weights) {
    weighted_normal = normal_matrix(w, model, &root_weight);
  } else if (!w.normal_valid) {
    w.normal = normal_matrix(w, model, nullptr);
    w.normal_valid = true;
  }
  const Eigen::MatrixXd& normal = weights ? weighted_normal : w.normal;
  const Eigen::LLT<Eigen::MatrixXd> cholesky(normal);
  if (!weights && (!w.design_values_valid || w.values.size() != n || w.values != y)) {
    w.values = y;
    w.design_values = transposed_product(w, model, w.values, nullptr);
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
  // A' W v, with W the weights (1 without them).
  auto weighted_product = [&](const Eigen::VectorXd& v) -> Eigen::VectorXd {
    return transposed_product(w, model, v, weights ? &weight : nullptr);
  };
  // y - A x, blockwise.
  auto residual_of = [&](const Eigen::VectorXd& x) {
    Eigen::VectorXd r(n);
    for_each_block(w, model, [&](Eigen::Index from, const auto& rows) {
      r.segment(from, rows.rows()).noalias() = y.segment(from, rows.rows()) - rows * x;
    });
    return r;
  };
  Eigen::VectorXd x =
      cholesky.solve(weights ? weighted_product(Eigen::VectorXd(y)) : w.design_values);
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
  Eigen::VectorXd r = residual_of(x);
  x += cholesky.solve(weighted_product(r));
  r = residual_of(x);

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
  FitWorkspace workspace = prepare_fit(model, times, fit_held_numbers);
  return solve_prepared(workspace, model, values, weights);
}
