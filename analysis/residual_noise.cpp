/*
 * Estimates how much noise surrounds each asked frequency, and supplies the t factor that turns it
 * into an interval. The residual is binned onto a regular grid and transformed once, then each
 * frequency averages the power of nearby bins that hold no fitted tide. The degrees of freedom
 * returned with each variance are what the quantile function is meant to be given.
 */
#include "analysis/residual_noise.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <unsupported/Eigen/FFT>

namespace {

// The smallest number at least `n` whose prime factors are 2, 3 and 5 (a size the FFT
// takes quickly).
std::size_t smooth_size(std::size_t n) {
  for (std::size_t m = std::max<std::size_t>(n, 1);; ++m) {
    std::size_t r = m;
    for (std::size_t p : {2, 3, 5})
      while (r % p == 0) r /= p;
    if (r == 1) return m;
  }
}

}  // namespace

double student_t_975(int dof) {
  const double z = 1.959963984540054;
  // Raising `dof` to at least 1 keeps the divisions below finite. For 10 degrees the terms add as
  // 1.9600 + 0.2372 + 0.0282 + 0.0026 = 2.228.
  const double v = std::max(dof, 1);
  const double z3 = z * z * z, z5 = z3 * z * z, z7 = z5 * z * z;
  return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
         (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v);
}

std::vector<LocalNoise> local_noise(const std::vector<double>& times_utc_seconds,
                                    const std::vector<double>& residual, double step_seconds,
                                    const std::vector<double>& fitted_cph,
                                    const std::vector<double>& frequencies_cph) {
  std::vector<LocalNoise> noise(frequencies_cph.size());
  if (times_utc_seconds.size() < 2 || step_seconds <= 0) return noise;
  const double first = times_utc_seconds.front();
  double step = step_seconds;
  // A grid of at most 2^22 points: a record with a long gap is binned coarser.
  const double span = times_utc_seconds.back() - first;
  if (span / step > 4194304.0) step = span / 4194304.0;
  // The times must ascend, since the first and last alone set the span. The extra point counts
  // both ends.
  const auto grid_points = static_cast<std::size_t>(std::llround(span / step)) + 1;
  const std::size_t size = smooth_size(grid_points);
  std::vector<double> grid(size, 0.0);
  std::vector<bool> filled(size, false);
  std::size_t readings = 0;
  for (std::size_t i = 0; i < times_utc_seconds.size(); ++i) {
    const auto at = static_cast<std::size_t>(std::llround((times_utc_seconds[i] - first) / step));
    // The first reading in a cell wins; later ones are dropped, not averaged, and not counted in
    // `readings`.
    if (at >= size || filled[at]) continue;
    grid[at] = residual[i];
    filled[at] = true;
    ++readings;
  }
  Eigen::FFT<double> fft;
  std::vector<std::complex<double>> spectrum;
  fft.fwd(spectrum, grid);
  const double step_hours = step / 3600.0;
  const double bin_cph = 1.0 / (static_cast<double>(size) * step_hours);
  const std::size_t top_bin = size / 2;  // the Nyquist frequency
  const double rayleigh_cph = 1.0 / (static_cast<double>(grid_points) * step_hours);
  auto usable = [&](std::size_t bin) {
    // The test on the bin number also keeps the index inside the spectrum.
    if (bin == 0 || bin >= top_bin) return false;
    const double f = static_cast<double>(bin) * bin_cph;
    if (f < 2.0 * rayleigh_cph) return false;  // the mean and the trend
    for (double g : fitted_cph)
      if (std::abs(f - g) < 2.0 * rayleigh_cph) return false;
    return true;
  };
  constexpr double least_half_band_cph = 0.2 / 24.0;
  constexpr int wanted_bins = 20;
  for (std::size_t q = 0; q < frequencies_cph.size(); ++q) {
    const double centre = frequencies_cph[q] / bin_cph;
    const auto centre_bin = static_cast<long>(std::llround(centre));
    // For 1000 hourly points a bin is 0.001 cycles an hour, so 8.33 rounds up to 9 bins a side.
    // Those give 19 usable at most, and the band grows to 10 a side for 21.
    const long least_half = static_cast<long>(std::ceil(least_half_band_cph / bin_cph));
    double power = 0;
    int bins = 0;
    // Widen the band symmetrically until it holds enough usable bins (or the whole spectrum).
    for (long half = 0; half <= static_cast<long>(top_bin); ++half) {
      for (long bin : {centre_bin - half, centre_bin + half}) {
        if (bin < 0 || (half == 0 && bin != centre_bin - half)) continue;
        // At half 0 both sides are the same bin, which must count once.
        if (half == 0 && bin == centre_bin + half && bins > 0) continue;
        const auto b = static_cast<std::size_t>(bin);
        if (!usable(b)) continue;
        power += std::norm(spectrum[b]);
        ++bins;
      }
      if (half >= least_half && bins >= wanted_bins) break;
    }
    if (bins > 0 && readings > 0) {
      // Empty cells add no power, so the divisor is the readings, not the grid size. With no
      // usable bin both fields stay 0.
      noise[q].variance = power / bins / static_cast<double>(readings);
      noise[q].degrees_of_freedom = 2 * bins;
    }
  }
  return noise;
}
