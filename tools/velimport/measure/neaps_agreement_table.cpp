// Writes the table of how closely velmar's predictions from imported stations of the world
// tide database follow the database's own predictor (neaps_agreement.txt): one line per
// reference tide station of the given source (all TICON-4 stations when none is named),
// then the median, 95th percentile and worst of each column. Usage:
//   neaps_agreement_table [SOURCE_PREFIX|ID...] > neaps_agreement.txt
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/velimport/neaps_agreement.h"
#include "tools/velimport/neaps_database.h"

namespace {

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, at == 0 ? 0 : at - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  if (wanted.empty()) wanted.push_back("ticon/");
  const std::vector<NeapsStation>& stations = neaps_stations();
  NeapsPredictor predictor;
  constexpr int columns = 10;
  std::vector<std::vector<double>> figures(columns);
  std::printf(
      "# velmar from the imported file against @neaps/tide-predictor %s (Schureman nodal\n"
      "# corrections), January 2026 in each station's standard time: six-minute values and\n"
      "# paired highs and lows (within %.0f h). \"all\": the predictor with all the station's\n"
      "# constituents; \"37\": with only those among velmar's 37. Values and heights in metres\n"
      "# (median and largest |difference|), times in minutes.\n"
      "# id | all: value med max, extreme min med max, height med max | 37: value med max,"
      " extreme min med max | unpaired all/37\n",
      "0.11.0", extreme_pairing_hours);
  int count = 0;
  for (const NeapsStation& s : stations) {
    if (s.subordinate || s.current || s.constituents.empty()) continue;
    bool chosen = false;
    for (const auto& w : wanted) chosen = chosen || s.id == w || s.id.starts_with(w);
    if (!chosen) continue;
    const StoredNeapsStation stored = stored_neaps_station(s);
    const PredictionAgreement all =
        measure_agreement(s, stored.constants, stored.zone_hours, false, predictor);
    const PredictionAgreement ours =
        measure_agreement(s, stored.constants, stored.zone_hours, true, predictor);
    const double row[columns] = {all.median_value,    all.largest_value,  all.median_minutes,
                                 all.largest_minutes, all.median_height,  all.largest_height,
                                 ours.median_value,   ours.largest_value, ours.median_minutes,
                                 ours.largest_minutes};
    for (int c = 0; c < columns; ++c) figures[c].push_back(row[c]);
    std::printf("%s | %.3f %.3f  %.1f %.1f  %.3f %.3f | %.4f %.4f  %.1f %.1f | %d/%d\n",
                s.id.c_str(), row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7],
                row[8], row[9], all.unpaired, ours.unpaired);
    ++count;
  }
  std::printf("# %d stations\n", count);
  for (const auto& [label, fraction] :
       {std::pair{"median", 0.5}, std::pair{"95th percentile", 0.95}, std::pair{"worst", 1.0}}) {
    std::printf("# %-15s | %.3f %.3f  %.1f %.1f  %.3f %.3f | %.4f %.4f  %.1f %.1f\n", label,
                percentile(figures[0], fraction), percentile(figures[1], fraction),
                percentile(figures[2], fraction), percentile(figures[3], fraction),
                percentile(figures[4], fraction), percentile(figures[5], fraction),
                percentile(figures[6], fraction), percentile(figures[7], fraction),
                percentile(figures[8], fraction), percentile(figures[9], fraction));
  }
  return 0;
}
