// Speeds, equilibrium arguments V0+u and node factors f of the constituents for a case,
// after Schureman's manual, and the prediction terms that combine them with a station.
#include "harmonic/constituent_factors.h"

#include <cmath>

#include "harmonic/angles.h"

namespace {

constexpr double right_angle = pi / 2.0;  // 90 degrees

double square(double x) { return x * x; }

// The base node factors for the middle of the interval.
struct BaseNodeFactors {
  // M1 and L2 have no field here: node_factor forms theirs from fO1 and fM2 with the reciprocals
  // 1/Qa and 1/Ra that the elements carry.
  double fM2, fO1, fK1, fOO1, fJ1, fMm, fMf, fK2;
};

BaseNodeFactors base_node_factors(const AstroElements& e) {
  const double I = e.I;
  const double w = e.element[element_index::w];
  const double i = e.element[element_index::i];
  const double cos4_half_i = square(square(std::cos(i / 2.0)));
  const double one_less_sin2_i = 1.0 - 1.5 * square(std::sin(i));
  BaseNodeFactors b{};
  // The ratio is squared twice, giving its fourth power; fM2 is 1 when cos(I/2) equals cos(i/2)
  // cos(w/2).
  b.fM2 = square(square(std::cos(I / 2.0) / (std::cos(i / 2.0) * std::cos(w / 2.0))));
  b.fO1 = std::sin(I) * square(std::cos(I / 2.0)) /
          (std::sin(w) * square(std::cos(w / 2.0)) * cos4_half_i);
  // The elements hold K1 and K2 as numerator and denominator, so only the division is left;
  // neither denominator may be zero.
  b.fK1 = e.k1_num / e.k1_den;
  b.fOO1 = std::sin(I) * square(std::sin(I / 2.0)) /
           (std::sin(w) * square(std::sin(w / 2.0)) * cos4_half_i);
  b.fJ1 = std::sin(2.0 * I) / (std::sin(2.0 * w) * one_less_sin2_i);
  b.fMm = (2.0 / 3.0 - square(std::sin(I))) / ((2.0 / 3.0 - square(std::sin(w))) * one_less_sin2_i);
  b.fMf = square(std::sin(I)) / (square(std::sin(w)) * cos4_half_i);
  b.fK2 = e.k2_num / e.k2_den;
  return b;
}

double node_factor(NodeFactorFormula f, const BaseNodeFactors& b, const AstroElements& e) {
  switch (f) {
    case NodeFactorFormula::one:
      return 1.0;
    case NodeFactorFormula::M2:
      return b.fM2;
    case NodeFactorFormula::M2_squared:
      return b.fM2 * b.fM2;
    case NodeFactorFormula::M2_cubed:
      return b.fM2 * b.fM2 * b.fM2;
    case NodeFactorFormula::M2_fourth:
      return b.fM2 * b.fM2 * b.fM2 * b.fM2;
    case NodeFactorFormula::M2_three_halves:
      // Half-integer power, hence pow: fM2 = 1.03 gives about 1.045.
      return std::pow(b.fM2, 1.5);
    case NodeFactorFormula::O1:
      return b.fO1;
    case NodeFactorFormula::K1:
      return b.fK1;
    case NodeFactorFormula::M2_K1:
      return b.fM2 * b.fK1;
    case NodeFactorFormula::M2_squared_K1:
      return b.fM2 * b.fM2 * b.fK1;
    case NodeFactorFormula::OO1:
      return b.fOO1;
    case NodeFactorFormula::M1:
      return b.fO1 * e.inv_Qa;
    case NodeFactorFormula::J1:
      return b.fJ1;
    case NodeFactorFormula::Mm:
      return b.fMm;
    case NodeFactorFormula::Mf:
      return b.fMf;
    case NodeFactorFormula::L2:
      return b.fM2 * e.inv_Ra;
    case NodeFactorFormula::K2:
      return b.fK2;
  }
  // Every enumerator returns above, so only a value outside the enumeration gets here. Leaving out
  // a default case lets compilers warn when a new enumerator is not handled.
  return 1.0;
}

// The sum is in radians and not reduced; the caller reduces it together with V0.
double nodal_angle(const NodalAngleMultipliers& m, const AstroElements& e) {
  return m.xi * e.xi + m.nu * e.nu + m.nu_prime * e.nu_prime + m.nu_second * e.nu_second +
         m.Qu * e.Qu + m.R * e.R;
}

}  // namespace

ConstituentFactors compute_constituent_factors(const AstroElements& e) {
  // The mean sun's hour angle at 00:00 of the starting date, T0 = 180 degrees, is formed
  // from its speed T' = 15 degrees per hour as twelve hours after noon.
  const double T_speed = mean_sun_speed_degrees * deg_to_rad;
  // T0 matters only to odd multiples of T: with 2T it adds 360 degrees and drops out, with T it
  // leaves 180.
  const double T0 = reduce_radians(12.0 * T_speed);

  const double s = e.element[element_index::s], h = e.element[element_index::h];
  const double p = e.element[element_index::p], p1 = e.element[element_index::p1];
  const double s_rate = e.element_rate[element_index::s];
  const double h_rate = e.element_rate[element_index::h];
  const double p_rate = e.element_rate[element_index::p];
  const double p1_rate = e.element_rate[element_index::p1];

  // The base factors depend on the elements alone, so one set serves the whole loop.
  const BaseNodeFactors base = base_node_factors(e);
  ConstituentFactors factors;
  for (int k = 0; k < constituent_count; ++k) {
    const ConstituentRow& row = constituent_table[k];
    factors.speed[k] = combine_arguments(row.argument, T_speed, s_rate, h_rate, p_rate, p1_rate);
    // Speed and V0 share one set of multipliers, but the quarter turns enter V0 only, since a
    // constant has no rate. A value of -1 turns a sum of 30 degrees into -60, which the reduction
    // below makes 300.
    const double V0 =
        combine_arguments(row.argument, T0, s, h, p, p1) + row.v0_quarter_turns * right_angle;
    const double u = nodal_angle(row.u, e);
    factors.equilibrium_argument[k] = reduce_radians(V0 + u);
    factors.node_factor[k] = node_factor(row.f, base, e);
  }
  return factors;
}

// Both input arrays must be in table order, as the factors are.
PredictionTerms compute_prediction_terms(const ConstituentFactors& factors,
                                         const std::array<double, constituent_count>& amplitude,
                                         const std::array<double, constituent_count>& epoch_degrees,
                                         double z0, bool signed_root) {
  PredictionTerms terms;
  terms.z0 = z0;
  terms.signed_root = signed_root;
  terms.amplitude_bound = 0.0;
  for (int k = 0; k < constituent_count; ++k) {
    terms.speed[k] = factors.speed[k];
    terms.amplitude_factor[k] = amplitude[k] * factors.node_factor[k];
    // With non-negative amplitudes no harmonic sum can exceed this total, as each cosine is at
    // most 1. z0 is not included. Terms of 3 and 1 give 4, or 2 for a signed root.
    terms.amplitude_bound += terms.amplitude_factor[k];
    // The difference may be negative: 10 degrees less an epoch of 200 stays -190, which a cosine
    // takes as well as 170.
    terms.phase[k] = factors.equilibrium_argument[k] - epoch_degrees[k] * deg_to_rad;
  }
  // A hydraulic current is the signed root of the harmonic sum, so its bound is the root of
  // the sum's bound.
  if (signed_root) terms.amplitude_bound = std::sqrt(terms.amplitude_bound);
  return terms;
}
