// How closely velmar's prediction from an imported station of the world tide database
// follows the database's own predictor (@neaps/tide-predictor, Schureman's nodal
// corrections) over a month: six-minute values and paired highs and lows, with all the
// station's constituents or with only those among the 37.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stationfiles/station_file.h"
#include "tools/databases/neaps_database.h"

// The predictor's two modes of nodal corrections: Schureman's formulas, or the IHO's
// (its default), whose M1 and satellites differ.
enum class NodeCorrections { schureman, iho };
// "Schureman" or "IHO", as a report names the mode.
const char* node_corrections_name(NodeCorrections corrections);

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
  // `days` days (UTC milliseconds since 1970), without any mean level, with the predictor's
  // nodal corrections `corrections`.
  Answer predict(const std::vector<NeapsConstituent>& constituents, double start_ms, double days,
                 NodeCorrections corrections = NodeCorrections::schureman);

 private:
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
PredictionAgreement measure_agreement(const NeapsStation& station, const StationConstants& stored,
                                      double zone_hours, bool ours_only, NeapsPredictor& predictor,
                                      NodeCorrections corrections = NodeCorrections::schureman);

// How closely velmar's predictions from two station files of one station agree over the
// month (both for the same standard time): six-minute values and paired extremes.
PredictionAgreement compare_stored_stations(const StationConstants& a, const StationConstants& b);
