// How closely velmar's prediction from an imported station of the world tide database, and
// veltide's by the yearly method with every constituent, follow the database's own
// predictor (@neaps/tide-predictor, in either of its nodal corrections) over a month:
// six-minute values and paired highs and lows, with all the station's constituents or with
// only those among the 37.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "stationfiles/station_file.h"
#include "tools/databases/neaps_database.h"

// The predictor's two ways of taking node factors f and nodal angles u: Schureman's formulas
// (its option "schureman"), or the IHO's tables of f and u as series in N and p (its
// default, "iho").
enum class NodeCorrections { schureman, iho };
// "Schureman" or "IHO", as the reports name them.
const char* node_corrections_name(NodeCorrections mode);

// The reference predictor, one node process answering request after request.
class NeapsPredictor {
 public:
  // Throws std::runtime_error when node or the package cannot be run. Node is tied to
  // velimport (it ends when velimport ends) and each answer waits at most node_time_limit().
  NeapsPredictor();
  ~NeapsPredictor();
  NeapsPredictor(const NeapsPredictor&) = delete;
  NeapsPredictor& operator=(const NeapsPredictor&) = delete;

  struct Extreme {
    double hours = 0;  // from `start_ms`
    double level = 0;
    bool high = false;
  };
  struct Answer {
    std::vector<double> values;  // every six minutes from the start, the end included
    std::vector<Extreme> extremes;
  };
  // The prediction of `constituents` (name, amplitude, Greenwich phase) from start_ms for
  // `days` days (UTC milliseconds since 1970), without any mean level.
  Answer predict(const std::vector<NeapsConstituent>& constituents, double start_ms, double days,
                 NodeCorrections mode = NodeCorrections::schureman);

  // One constituent as the predictor applies it at an instant (UTC milliseconds since 1970):
  // a curve of amplitude 1 and phase 0 is f cos(speed t + V0+u), t from that instant.
  struct Terms {
    std::string name;
    double speed_deg_per_hour = 0;
    double argument_deg = 0;  // V0+u in [0, 360)
    double node_factor = 1;   // f
  };
  // The terms of each of `names` the predictor knows (those it does not are left out).
  std::vector<Terms> terms(const std::vector<std::string>& names, double at_ms,
                           NodeCorrections mode);

 private:
  // Sends one request line and collects the answer's lines up to its "E".
  std::vector<std::string> exchange(const std::string& request);
  std::optional<ChildProcess> node_;
  std::string pending_;
};

// The month compared: January 2026 in the station's standard time.
inline constexpr double agreement_month_start_day = 2461041.5;  // 2026/01/01
inline constexpr double agreement_month_days = 31;
// An extreme of the predictor is paired with velmar's nearest of the same kind within this.
inline constexpr double extreme_pairing_hours = 3;

struct PredictionAgreement {
  int values = 0;                                  // six-minute values compared
  double median_value = 0, largest_value = 0;      // |difference|, station units
  int extremes = 0, unpaired = 0;                  // paired highs and lows; those without
  int reference_extremes = 0, own_extremes = 0;    // the predictor's and ours in the month
  double median_minutes = 0, largest_minutes = 0;  // |time difference|
  double median_height = 0, largest_height = 0;    // |height difference| at the extremes
};

// The constituents given to the predictor: all of the station's, or only those among the
// 37 (named as the predictor knows them, SA_KV as SA and S1_KV as S1).
std::vector<NeapsConstituent> predictor_constituents(const NeapsStation& station, bool ours_only);

// A reference station's constants as an import stores them (database units) and its
// data file reads them back, with the standard offset (hours east) its epochs refer to.
struct StoredNeapsStation {
  StationConstants constants;
  double zone_hours = 0;
};
StoredNeapsStation stored_neaps_station(const NeapsStation& station);

// Compares `stored` (the station's file as it reads back; its epochs for standard time
// `zone_hours` east) with the predictor's prediction of `station` plus the stored Z0.
// Extremes are compared for tide stations only.
// `extremes` 0 with highs and lows on either side means none paired: nothing was measured.
PredictionAgreement measure_agreement(const NeapsStation& station, const StationConstants& stored,
                                      double zone_hours, bool ours_only, NeapsPredictor& predictor,
                                      NodeCorrections mode = NodeCorrections::schureman);

// veltide's default prediction of `station` (the yearly method: each UTC year's factors from
// the constituent catalogue, every constituent of the station, as veltide converts them)
// against the predictor with
// all the station's constituents, over the same month (standard time `zone_hours` east).
// Both curves without a mean level; extremes for tide stations only. `ours` lists every
// turn, the predictor drops turns under 1 cm: its extremes are paired with ours, ours left
// over are not counted. The constituents named in `left_out` are left out of both sums (to
// see what remains once the constituents the two define otherwise are set aside).
PredictionAgreement measure_yearly_agreement(const NeapsStation& station, double zone_hours,
                                             NeapsPredictor& predictor, NodeCorrections mode,
                                             const std::set<std::string>& left_out = {});

// How closely velmar's predictions from two station files of one station agree over the
// month (both for the same standard time): six-minute values and paired extremes.
PredictionAgreement compare_stored_stations(const StationConstants& a, const StationConstants& b);
