// Writes the table of how closely velmar's predictions from imported stations of the world
// tide database follow the database's own predictor (neaps_agreement.txt): one line per
// reference station of the given source (all TICON-4 stations when none is named),
// then for each source the median, 95th percentile and worst of each column. Usage:
//   neaps_agreement_table [SOURCE_PREFIX|ID...] > neaps_agreement.txt
// (the committed table: neaps_agreement_table ticon/ noaa/ kartverket/)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/databases/neaps_database.h"
#include "tools/velimport/measure/percentile.h"
#include "tools/velimport/neaps_agreement.h"

// Each chosen station goes through stored_neaps_station once, and the resulting constants and zone
// are measured twice with the same predictor, first with all constituents and then with only those
// velmar has. The ten figures of a row are printed at once and also appended to the columns of the
// station's group, a source prefix joined with tides or currents. When the stations are done,
// percentile reduces each group's columns to three summary lines. The order of the figures in row
// is shared by the station format, the stored columns and the summary, so a change to one needs
// the others.
int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  if (wanted.empty()) wanted.push_back("ticon/");
  const std::vector<NeapsStation>& stations = neaps_stations();
  NeapsPredictor predictor;
  constexpr int columns = 10;
  std::map<std::string, std::vector<std::vector<double>>> figures;
  std::printf(
      "# velmar from the imported file against @neaps/tide-predictor %s (Schureman nodal\n"
      "# corrections), January 2026 in each station's standard time: six-minute values and\n"
      "# paired highs and lows (within %.0f h). \"all\": the predictor with all the station's\n"
      "# constituents; \"37\": with only those among velmar's 37. Values and heights in metres\n"
      "# (median and largest |difference|), times in minutes; currents in knots, their values\n"
      "# only (extreme columns 0). Where the database has nothing to compare - subordinate\n"
      "# stations (the predictor moves only extremes) and stations without constituents - no\n"
      "# line.\n"
      "# id | all: value med max, extreme min med max, height med max | 37: value med max,"
      " extreme min med max | unpaired all/37\n",
      "0.11.0", extreme_pairing_hours);
  int count = 0;
  for (const NeapsStation& s : stations) {
    if (s.subordinate || s.constituents.empty()) continue;
    bool chosen = false;
    // An argument selects each ID that begins with it, so a full ID works as well as a source such
    // as noaa/; a station matched by several arguments is still measured once.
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
    // The key runs up to and including the first slash: the tide gauge
    // "ticon/brest-822-fra-uhslc_fd" goes to "ticon/ tides". An ID without a slash gives an empty
    // prefix, because npos + 1 wraps to 0.
    auto& source =
        figures[s.id.substr(0, s.id.find('/') + 1) + (s.current ? " currents" : " tides")];
    // Creates the ten empty columns at a group's first station and changes nothing afterwards.
    source.resize(columns);
    for (int c = 0; c < columns; ++c) source[c].push_back(row[c]);
    std::printf("%s | %.3f %.3f  %.1f %.1f  %.3f %.3f | %.4f %.4f  %.1f %.1f | %d/%d\n",
                s.id.c_str(), row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7],
                row[8], row[9], all.unpaired, ours.unpaired);
    ++count;
  }
  std::printf("# %d stations\n", count);
  // A group exists only once a station has put a value in each column, so front() and percentile
  // never meet an empty one here.
  for (const auto& [source, columns_of] : figures) {
    std::printf("# %s: %zu stations\n", source.c_str(), columns_of.front().size());
    for (const auto& [label, fraction] :
         {std::pair{"median", 0.5}, std::pair{"95th percentile", 0.95}, std::pair{"worst", 1.0}}) {
      std::printf("# %-15s |", label);
      // The first six columns belong to the run with all constituents and get three decimals; the
      // last four get four, times included.
      for (int c = 0; c < columns; ++c)
        std::printf(c < 6 ? " %.3f" : " %.4f", percentile(columns_of[c], fraction));
      std::printf("\n");
    }
  }
  // Even without arguments this text is a printf format, so its percent sign has to stay doubled.
  std::printf(
      "# Notes. Kartverket's \"all\": the predictor knows no SA_KV and S1_KV and leaves them\n"
      "# out; velmar takes them as Sa and S1, so the two differ by those terms (0.10 m median);\n"
      "# given them as SA and S1 (\"37\") the two agree within 8 mm. What remains in \"37\" is\n"
      "# mostly M3, which the predictor turns half a turn from the phases it is given (velmar\n"
      "# takes them as NOAA's and TICON-4's analyses give them, so the two differ by a wave\n"
      "# of twice M3's amplitude), and M1 and MSf, which the predictor defines otherwise (M1's\n"
      "# argument runs up to 85 degrees from velmar's over the perigee's cycle, MSf's node\n"
      "# factor up to 10%% from it). Extremes' largest time differences near\n"
      "# 180 minutes are flat highs or lows of mixed or small tides, where a millimetre moves\n"
      "# the turn by hours.\n");
  return 0;
}
