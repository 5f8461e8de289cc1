/*
 * Finds the phases at which M2 with its overtides is highest and lowest, takes the heights there,
 * and returns their mean less a diurnal term. Each phase comes from two calls of the root finder:
 * one for the effect of M4, then one for the further offset that M6 causes from that point. All
 * angles are in degrees, and amplitudes enter the root finder only as ratios to M2, which is why
 * M2 must not be 0.
 */
#include "prediction/mean_level_correction.h"

#include <cmath>

#include "common/failure.h"
#include "common/locations.h"
#include "harmonic/angles.h"
#include "harmonic/sign.h"

namespace {

double sin_deg(double x) { return std::sin(x * deg_to_rad); }
double cos_deg(double x) { return std::cos(x * deg_to_rad); }

using namespace constituent;

// f(x) changes sign within 36 scan steps for any finite ratio (the values of f at 36
// points 10 degrees apart sum to 0); more steps mean a value that is not a number.
constexpr int scan_step_limit = 37;

}  // namespace

double solve_phase(int J, int K, double R, double phi_degrees) {
  double x = 0, f = 0, f_prime = 0;
  auto evaluate = [&] {
    f = sin_deg(x) - J * K * R * sin_deg(phi_degrees - K * x);
    // The factor deg_to_rad makes this the slope per degree, so that -f / f_prime below is a step
    // in degrees like x.
    f_prime = deg_to_rad * (cos_deg(x) + J * K * K * R * cos_deg(phi_degrees - K * x));
  };
  double step = 10;
  x = -90;
  evaluate();
  double f_prev = f;
  x = x + step;
  evaluate();
  int scan_steps = 1;
  while (sign_of(f) == sign_of(f_prev)) {
    if (++scan_steps > scan_step_limit) {
      fail(failure_code::illegal_function_argument, location::mean_level_correction,
           "the high and low water phases cannot be found (a constant is not a number)");
    }
    f_prev = f;
    x = x + step;
    evaluate();
  }
  // An exact hit needs no refining, and a zero step skips the loop. With R = 0 the function is
  // plain sin x, and the scan lands on its root at x = 0.
  if (f == 0) step = 0;
  while (std::fabs(step) > 0.001) {
    double previous_step = step;
    // A flat slope gives Newton no direction. f_prev stays the value at the lower end of the
    // scan's last step, so opposite signs send x back down and equal signs send it up.
    if (f_prime == 0) {
      step = sign_of(f_prev * f) * std::fabs(previous_step) * 0.6;
    } else {
      step = -f / f_prime;
    }
    // The cap starts from the scan step of 10, giving at most 6, 3.6, 2.16 and so on, so the loop
    // ends within 19 passes even where Newton alone would overshoot.
    if (std::fabs(step) > 0.6 * std::fabs(previous_step)) {
      step = sign_of(step) * std::fabs(previous_step) * 0.6;
    }
    x = x + step;
    evaluate();
  }
  return x;
}

double mean_level_correction(const StationConstants& station) {
  const auto& A = station.amplitude;
  const auto& E = station.minus_epoch;
  double A1 = A[M2], A2 = A[S2], A4 = A[K1], A5 = A[M4], A6 = A[O1], A7 = A[M6];
  double E1 = E[M2], E4 = E[K1], E5 = E[M4], E6 = E[O1], E7 = E[M6];
  if (A1 == 0) {
    fail(failure_code::division_by_zero, location::mean_level_correction,
         "the M2 amplitude is 0, so the range ratios give no mean level");
  }
  if (A4 == 0) {
    fail(failure_code::division_by_zero, location::mean_level_correction,
         "the K1 amplitude is 0, so the diurnal inequality gives no mean level");
  }

  // Twice M2's phase less M4's, and three times M2's less M6's, measure each overtide against M2,
  // so the choice of time origin drops out.
  double phi4 = reduce_degrees(2 * E1 - E5);
  double phi6 = reduce_degrees(3 * E1 - E7);
  double r4 = A5 / A1;
  double r6 = A7 / A1;
  double rS = A2 / A1;
  double rD = (A4 + A6) / A1;
  double q = A6 / A4;
  // Folds the ratio to at most 1, so it does not matter which of K1 and O1 is larger: 3 to 2 and 2
  // to 3 both give 0.667. With no O1, q is 0 and the diurnal term vanishes.
  if (q > 1) q = 1 / q;

  // M2 phases of high and low water with M4, then refined with M6 (J is +1 in both).
  double x_H = solve_phase(+1, 2, r4, phi4);
  // Low water phases are counted from M2's own low, half a turn on. That turns M4 by a full circle
  // and M6 by one and a half, so relative to M2 only M4 changes sign, hence J = -1 here but +1 for
  // M6.
  double x_L = solve_phase(-1, 2, r4, phi4);
  double y_H = solve_phase(+1, 3, r6, reduce_degrees(phi6 - 3 * x_H));
  double theta_H = reduce_degrees(x_H + y_H);
  double y_L = solve_phase(+1, 3, r6, reduce_degrees(phi6 - 3 * x_L));
  double theta_L = reduce_degrees(x_L + y_L);

  // Allowances for S2 and the diurnal constituents.
  double aS = (0.2885 * rS * rS + 0.01) * A1;
  double aD = 0.036 * rD * rD * A1;

  double HW = A1 * cos_deg(theta_H) + aS + aD + A5 * cos_deg(phi4 - 2 * theta_H) +
              A7 * cos_deg(phi6 - 3 * theta_H);
  double LW = -A1 * cos_deg(theta_L) - aS - aD + A5 * cos_deg(phi4 - 2 * theta_L) -
              A7 * cos_deg(phi6 - 3 * theta_L);

  // Diurnal inequality; 1/0.24 as the original constant held it.
  constexpr double inverse_0_24 = 4.1666667598;
  double delta = E1 - E4 - E6;
  double G = 0.031 * A1 * rD * rD * (1 - std::exp(-q * inverse_0_24)) * cos_deg(delta);
  return (HW + LW) / 2 - G;
}
