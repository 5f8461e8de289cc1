// The coloured-noise estimate of the confidence intervals (after T_TIDE, Pawlowicz, Beardsley
// and Lentz 2002): the residual's spectrum near each constituent's frequency, read as the
// variance that a white noise would need to put that much power there.
//
// The residual is laid on a regular grid at the record's sampling interval (gaps hold
// zeros) and transformed; for white noise of variance s^2 each bin's power |Z|^2 averages
// n s^2 (n the readings on the grid). Near a frequency, the bins within a band (at least
// 0.2 cycles a day each side, widened until it holds 20 bins) are averaged, leaving out
// those within two Rayleigh steps of a fitted frequency (the fit took their power away).
// The variance so found, times the fit's unscaled inverse, is the variance of a
// constituent's cosine and sine unknowns; with 2 degrees of freedom a bin, the interval's
// half-width is Student's t quantile of those degrees times the standard error.
#pragma once

#include <vector>

struct LocalNoise {
  double variance = 0;         // station units squared
  int degrees_of_freedom = 0;  // 2 per bin averaged
};

// `frequencies_cph` those asked about, `fitted_cph` every frequency the fit took out.
std::vector<LocalNoise> local_noise(const std::vector<double>& times_utc_seconds,
                                    const std::vector<double>& residual, double step_seconds,
                                    const std::vector<double>& fitted_cph,
                                    const std::vector<double>& frequencies_cph);

// The 0.975 quantile of Student's t with `dof` degrees of freedom (Cornish-Fisher
// expansion about the normal quantile; within 1e-4 from 6 degrees up).
double student_t_975(int dof);
