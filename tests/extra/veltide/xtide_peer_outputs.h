// XTide's recorded highs and lows at 100 random reference stations of xtide-data, three months
// each (../shared/peers/xtide-outputs), read as the comparisons with veltide need them.
#pragma once

#include <array>
#include <string>
#include <vector>

inline const std::string xtide_outputs_folder = std::string(VELMAR_PEERS) + "/xtide-outputs/";

// A station of the drawing: its record number, kind ("tide", "current") and exact name.
struct PeerStation {
  int record = 0;
  std::string kind;
  std::string name;
};
// The stations in their drawn order; empty when the recorded outputs are not there.
std::vector<PeerStation> peer_stations();

// The three months recorded, in UTC.
struct PeerMonth {
  int year = 0;
  int month = 0;
};
inline constexpr std::array<PeerMonth, 3> peer_months = {{{2027, 2}, {1975, 8}, {2055, 11}}};
// The first and the last-plus-one instant of a month, Unix seconds.
std::int64_t month_start_utc(PeerMonth m);
std::int64_t month_end_utc(PeerMonth m);

// An event of XTide's list (or a turn of its curve): the instant, whether the value is a
// maximum (high tide, max flood, min ebb), the value.
struct PeerEvent {
  double utc_seconds = 0;
  bool maximum = false;
  double value = 0;
};
// A station's recorded turns (slack left out), in time order.
std::vector<PeerEvent> peer_events(int record);

// The p-th quantile (0 <= p <= 1) by rank (the value at rank ceil(p n)); 0 when empty.
double percentile(std::vector<double> v, double p);
