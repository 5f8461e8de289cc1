// Each argument is reduced into one turn exactly as reduce_radians does it, then into a
// quarter turn about the nearest multiple of pi/2, where Taylor polynomials of the sine and
// the cosine give the values. Every step, and the products with the amplitude factor and
// the speed, is plain arithmetic and selection without a branch or a call, so the compiler
// evaluates several constituents at once in vector registers. The build turns off the
// contraction of a multiply and an add into one fused operation (-ffp-contract=off), so the
// results are the same doubles on every machine and at every vector width. Each call
// starts from t afresh: nothing is kept from one call to the next.
#include "harmonic/constituent_terms.h"

#include <cmath>

#include "harmonic/angles.h"
#include "harmonic/cos_sin.h"

namespace {

// The terms of constituent k: reduce_radians(speed*t + phase), whose operations are
// repeated here one for one (the floor by the processor's rounding instruction where it has
// one, by floor_of otherwise), its cosine and sine, and the products of the harmonic sum.
template <bool rounding_instruction>
inline void terms_of_constituent(double speed, double phase, double a, double t, double& value,
                                 double& rate, double& acceleration) {
  const double x = speed * t + phase;
  const double turns = rounding_instruction ? std::floor(x / two_pi) : floor_of(x / two_pi);
  const double theta = x - turns * two_pi;
  double cos_theta, sin_theta;
  cos_sin_of(theta, cos_theta, sin_theta);
  value = a * cos_theta;
  rate = sin_theta * speed * a;
  acceleration = speed * speed * value;
}

// The loop over the constituents: the first 36 in whole vector registers (a count the
// compiler vectorises at -O2 without a remainder loop), then the 37th.
constexpr int in_registers = constituent_count / 4 * 4;

template <bool rounding_instruction>
inline void terms_loop(const double* __restrict speed, const double* __restrict phase,
                       const double* __restrict a, double t, double* __restrict value,
                       double* __restrict rate, double* __restrict acceleration) {
  for (int k = 0; k < in_registers; ++k)
    terms_of_constituent<rounding_instruction>(speed[k], phase[k], a[k], t, value[k], rate[k],
                                               acceleration[k]);
  for (int k = in_registers; k < constituent_count; ++k)
    terms_of_constituent<rounding_instruction>(speed[k], phase[k], a[k], t, value[k], rate[k],
                                               acceleration[k]);
}

using TermsLoop = void (*)(const double*, const double*, const double*, double, double*, double*,
                           double*);

// Any processor of the architecture: SSE2 on x86-64, no rounding instruction.
void terms_portable(const double* __restrict speed, const double* __restrict phase,
                    const double* __restrict a, double t, double* __restrict value,
                    double* __restrict rate, double* __restrict acceleration) {
  terms_loop<false>(speed, phase, a, t, value, rate, acceleration);
}

// On x86-64 the loop is compiled a second time for AVX2 (four doubles a register, and a
// rounding instruction for the floor), chosen once when the program starts. Both compute the
// same doubles: the same operations in the same order, none fused.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void terms_avx2(const double* __restrict speed,
                                                const double* __restrict phase,
                                                const double* __restrict a, double t,
                                                double* __restrict value, double* __restrict rate,
                                                double* __restrict acceleration) {
  terms_loop<true>(speed, phase, a, t, value, rate, acceleration);
}

const TermsLoop terms_of_constituents = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? terms_avx2 : terms_portable;
}();
#else
const TermsLoop terms_of_constituents = terms_portable;
#endif

}  // namespace

ConstituentTerms constituent_terms(const PredictionTerms& terms, double hours_from_start) {
  ConstituentTerms result;
  terms_of_constituents(terms.speed.data(), terms.phase.data(), terms.amplitude_factor.data(),
                        hours_from_start, result.value_term.data(), result.rate_term.data(),
                        result.acceleration_term.data());
  return result;
}

bool constituent_terms_wider_loop() { return terms_of_constituents != terms_portable; }

ConstituentTerms constituent_terms_portable(const PredictionTerms& terms, double hours_from_start) {
  ConstituentTerms result;
  terms_portable(terms.speed.data(), terms.phase.data(), terms.amplitude_factor.data(),
                 hours_from_start, result.value_term.data(), result.rate_term.data(),
                 result.acceleration_term.data());
  return result;
}

CosSin reduced_cos_sin(double theta_radians) {
  CosSin result;
  cos_sin_of(theta_radians, result.cos_value, result.sin_value);
  return result;
}
