// Reading XTide's recorded highs and lows.
#include "extra/veltide/xtide_peer_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "forecast/output_clock.h"

std::vector<PeerStation> peer_stations() {
  std::vector<PeerStation> stations;
  // If the file can't be opened, both reads fail and the list stays empty, which the comparison
  // test takes as its cue to skip.
  std::ifstream in(xtide_outputs_folder + "stations.tsv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    // With no tab at all, a + 1 wraps to 0 and the second search also fails, so the check below
    // drops the line.
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    stations.push_back(
        {std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return stations;
}

std::int64_t month_start_utc(PeerMonth m) { return *days_since_1970(m.year, m.month, 1) * 86400; }

std::int64_t month_end_utc(PeerMonth m) {
  // The end is exclusive; December rolls over to 1 January of the next year.
  return *days_since_1970(m.month == 12 ? m.year + 1 : m.year, m.month == 12 ? 1 : m.month + 1, 1) *
         86400;
}

// "name,2027-02-01,03:08:26,-0.05 ft,Low Tide": the turns only (no slack).
std::vector<PeerEvent> peer_events(int record) {
  // Sixteen bytes hold the longest int, ".csv" and the terminator; record 42 gives "0042.csv".
  char file[16];
  std::snprintf(file, sizeof file, "%04d.csv", record);
  std::vector<PeerEvent> events;
  std::ifstream in(xtide_outputs_folder + file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) f.push_back(field);
    if (f.size() != 5 || f[4].starts_with("Slack")) continue;
    int y, mo, d, h, mi, s;
    if (std::sscanf(f[1].c_str(), "%d-%d-%d", &y, &mo, &d) != 3 ||
        std::sscanf(f[2].c_str(), "%d:%d:%d", &h, &mi, &s) != 3)
      continue;
    PeerEvent e;
    e.utc_seconds =
        static_cast<double>(*days_since_1970(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
    // Ebbs are negative, so the weakest ebb is a local maximum; any other label counts as a
    // minimum.
    e.maximum = f[4] == "High Tide" || f[4] == "Max Flood" || f[4] == "Min Ebb";
    // Parsing stops at the unit: "-0.05 ft" gives -0.05.
    e.value = std::stod(f[3]);
    events.push_back(e);
  }
  return events;
}

// Sorting a copy keeps the caller's order, which the test needs to slice off each station's latest
// matches.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Five values at p = 0.5 give rank 3, index 2; p = 0 gives the smallest.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}
