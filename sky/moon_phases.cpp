/*
 * Turns a count of lunations into the instant of a principal phase, and lists the phases that fall
 * in a UTC interval. moon_phase_jde starts from a mean-phase polynomial and adds sine terms from
 * constant tables: one for new and full moon, one for the quarters, and a planetary one for both.
 * moon_phases steps the count by quarters from before the interval, converts each result to UTC
 * through Delta T and keeps those inside. The tables never change, so calls share no mutable
 * state.
 */
#include "sky/moon_phases.h"

#include <array>
#include <cmath>

#include "harmonic/angles.h"
#include "sky/sky_time.h"

namespace {

// Meeus ch. 49, the periodic terms in days. Each row: the coefficient for new moon, for full
// moon, then the multiples of M, M', F, Omega in the argument and the power of E.
struct PhaseTerm {
  double new_moon, full_moon;
  int m, m_prime, f, omega, e_power;
};
// The first row adds -0.40720 sin M' days to a new moon, a shift of up to about 9.8 hours, and
// -0.40614 sin M' to a full moon.
constexpr std::array<PhaseTerm, 25> new_full_terms{{
    {-0.40720, -0.40614, 0, 1, 0, 0, 0},   {0.17241, 0.17302, 1, 0, 0, 0, 1},
    {0.01608, 0.01614, 0, 2, 0, 0, 0},     {0.01039, 0.01043, 0, 0, 2, 0, 0},
    {0.00739, 0.00734, -1, 1, 0, 0, 1},    {-0.00514, -0.00515, 1, 1, 0, 0, 1},
    {0.00208, 0.00209, 2, 0, 0, 0, 2},     {-0.00111, -0.00111, 0, 1, -2, 0, 0},
    {-0.00057, -0.00057, 0, 1, 2, 0, 0},   {0.00056, 0.00056, 1, 2, 0, 0, 1},
    {-0.00042, -0.00042, 0, 3, 0, 0, 0},   {0.00042, 0.00042, 1, 0, 2, 0, 1},
    {0.00038, 0.00038, 1, 0, -2, 0, 1},    {-0.00024, -0.00024, -1, 2, 0, 0, 1},
    {-0.00017, -0.00017, 0, 0, 0, 1, 0},   {-0.00007, -0.00007, 2, 1, 0, 0, 0},
    {0.00004, 0.00004, 0, 2, -2, 0, 0},    {0.00004, 0.00004, 3, 0, 0, 0, 0},
    {0.00003, 0.00003, 1, 1, -2, 0, 0},    {0.00003, 0.00003, 0, 2, 2, 0, 0},
    {-0.00003, -0.00003, 1, 1, 2, 0, 0},   {0.00003, 0.00003, -1, 1, 2, 0, 0},
    {-0.00002, -0.00002, -1, 1, -2, 0, 0}, {-0.00002, -0.00002, 1, 3, 0, 0, 0},
    {0.00002, 0.00002, 0, 4, 0, 0, 0},
}};

// The quarters' terms: coefficient, multiples of M, M', F, Omega, power of E.
struct QuarterTerm {
  double coefficient;
  int m, m_prime, f, omega, e_power;
};
constexpr std::array<QuarterTerm, 25> quarter_terms{{
    {-0.62801, 0, 1, 0, 0, 0}, {0.17172, 1, 0, 0, 0, 1},    {-0.01183, 1, 1, 0, 0, 1},
    {0.00862, 0, 2, 0, 0, 0},  {0.00804, 0, 0, 2, 0, 0},    {0.00454, -1, 1, 0, 0, 1},
    {0.00204, 2, 0, 0, 0, 2},  {-0.00180, 0, 1, -2, 0, 0},  {-0.00070, 0, 1, 2, 0, 0},
    {-0.00040, 0, 3, 0, 0, 0}, {-0.00034, -1, 2, 0, 0, 1},  {0.00032, 1, 0, 2, 0, 1},
    {0.00032, 1, 0, -2, 0, 1}, {-0.00028, 2, 1, 0, 0, 2},   {0.00027, 1, 2, 0, 0, 1},
    {-0.00017, 0, 0, 0, 1, 0}, {-0.00005, -1, 1, -2, 0, 0}, {0.00004, 0, 2, 2, 0, 0},
    {-0.00004, 1, 1, 2, 0, 0}, {0.00004, -2, 1, 0, 0, 0},   {0.00003, 1, 1, -2, 0, 0},
    {0.00003, 3, 0, 0, 0, 0},  {0.00002, 0, 2, -2, 0, 0},   {0.00002, -1, 1, 2, 0, 0},
    {-0.00002, 1, 3, 0, 0, 0},
}};

// The additional corrections for all phases (p. 352): A1..A14 = base + rate * k degrees
// (A1 also has -0.009173 T^2), each with its coefficient in days.
struct PlanetaryTerm {
  double base_deg, rate_deg_per_lunation, coefficient;
};
// moon_phase_jde finds A1 by its index 0 to apply the T^2 part, so no row may be placed before it.
constexpr std::array<PlanetaryTerm, 14> planetary_terms{{
    {299.77, 0.107408, 0.000325},
    {251.88, 0.016321, 0.000165},
    {251.83, 26.651886, 0.000164},
    {349.42, 36.412478, 0.000126},
    {84.66, 18.206239, 0.000110},
    {141.74, 53.303771, 0.000062},
    {207.14, 2.453732, 0.000060},
    {154.84, 7.306860, 0.000056},
    {34.52, 27.261239, 0.000047},
    {207.19, 0.121824, 0.000042},
    {291.34, 1.844379, 0.000040},
    {161.72, 24.198154, 0.000037},
    {239.56, 25.513099, 0.000035},
    {331.55, 3.592518, 0.000023},
}};

// A power other than 0 or 1 gives e squared, so the tables must keep to 0, 1 and 2.
double e_factor(int power, double e) { return power == 0 ? 1.0 : power == 1 ? e : e * e; }

}  // namespace

double moon_phase_jde(double k) {
  // Julian centuries from 2000, at 1236.85 lunations each.
  const double t = k / 1236.85;  // formula 49.3
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  double jde =
      2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
  const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
  const double m = (2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3) * deg_to_rad;
  const double m_prime =
      (201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4) *
      deg_to_rad;
  const double f =
      (160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4) *
      deg_to_rad;
  const double omega = (124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3) * deg_to_rad;
  // The angles are already in radians; multiples -1 and 1 of M and M' give M' - M.
  const auto argument = [&](int cm, int cm_prime, int cf, int comega) {
    return cm * m + cm_prime * m_prime + cf * f + comega * omega;
  };

  // Rounding down, not toward zero, keeps the phase right for negative counts: k = -0.75 has floor
  // -1 and fraction 0.25, a first quarter.
  const double fraction = k - std::floor(k);
  const bool quarter = std::fabs(fraction - 0.25) < 0.01 || std::fabs(fraction - 0.75) < 0.01;
  if (quarter) {
    for (const auto& q : quarter_terms) {
      jde +=
          q.coefficient * e_factor(q.e_power, e) * std::sin(argument(q.m, q.m_prime, q.f, q.omega));
    }
    // The quarters' extra shift in days, about 0.00306 * 1440 = 4.4 minutes before its small
    // cosine terms. It delays a first quarter and advances a last quarter, hence the sign chosen
    // below.
    const double w = 0.00306 - 0.00038 * e * std::cos(m) + 0.00026 * std::cos(m_prime) -
                     0.00002 * std::cos(m_prime - m) + 0.00002 * std::cos(m_prime + m) +
                     0.00002 * std::cos(2.0 * f);
    jde += fraction < 0.5 ? w : -w;
  } else {
    // A fraction near neither a quarter nor a half takes the new moon column, so k has to be a
    // multiple of 0.25 to mean anything.
    const bool full = std::fabs(fraction - 0.5) < 0.01;
    for (const auto& p : new_full_terms) {
      jde += (full ? p.full_moon : p.new_moon) * e_factor(p.e_power, e) *
             std::sin(argument(p.m, p.m_prime, p.f, p.omega));
    }
  }
  for (std::size_t i = 0; i < planetary_terms.size(); ++i) {
    const auto& p = planetary_terms[i];
    double a = p.base_deg + p.rate_deg_per_lunation * k;
    if (i == 0) a -= 0.009173 * t2;
    jde += p.coefficient * std::sin(a * deg_to_rad);
  }
  return jde;
}

// An empty, reversed or NaN interval gives no phases. The periodic terms move a phase by less than
// a day while phases lie about 7.4 days apart, so the instants rise with k and the loop can stop
// at the first one at or past the end.
std::vector<MoonPhaseEvent> moon_phases(double start_utc, double end_utc) {
  std::vector<MoonPhaseEvent> phases;
  if (!(end_utc > start_utc)) return phases;
  const double mean_lunation_days = 29.530588861;
  // From a lunation before the start, every quarter until one passes the end.
  const double k0 =
      std::floor((julian_day_of_utc(start_utc) - 2451550.09766) / mean_lunation_days) - 1.0;
  for (int quarter = 0;; ++quarter) {
    // k0 is whole, which makes quarter % 4 agree with the order of MoonPhase. For a start of
    // 2000-01-01 00:00 UTC the quotient is about -0.19, its floor -1 and k0 -2, so quarter 8
    // reaches k = 0, a new moon.
    const double k = k0 + 0.25 * quarter;
    const double jde = moon_phase_jde(k);
    // Delta T changes so slowly that a year taken from the dynamical day, about a minute off UT,
    // serves as well.
    const double decimal_year = 2000.0 + (jde - julian_day_j2000) / 365.25;
    const double t = utc_of_julian_day(jde) - delta_t_seconds(decimal_year);
    if (t >= end_utc) break;
    if (t >= start_utc) phases.push_back({static_cast<MoonPhase>(quarter % 4), t});
  }
  return phases;
}
