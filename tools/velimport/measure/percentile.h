// The nearest-rank percentile of a column of figures, for the measure programs' tables.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The smallest value with at least `fraction` (0 to 1) of the values at or below it (the
// nearest-rank method); 0 for no values.
inline double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, at == 0 ? 0 : at - 1)];
}
