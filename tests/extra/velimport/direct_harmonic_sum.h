// A second prediction method for the tests: the harmonic sum straight from a database
// station's own constants (Greenwich or zone epochs as the database gives them) and the
// database's yearly equilibrium arguments and node factors, in UTC; and the engine's
// prediction of an imported station for a case, both with their extremes.
#pragma once

#include <string>
#include <vector>

#include "harmonic/constituent_factors.h"
#include "stationfiles/station_file.h"
#include "tools/databases/database_station.h"

// Julian date of 00:00 UTC of a Gregorian calendar date.
double julian_day_number(int year, int month, int day);

struct DirectSum {
  struct Term {
    double speed_deg_per_hour;
    double amplitude_factor;  // f H
    double phase_deg;         // V0+u of the year - epoch + speed x Z
  };
  std::vector<Term> terms;
  double z0 = 0;
  int kind = 0;
  double origin_jd = 0;  // 00:00 UTC of 1 January of the year of the tables
};

// The sum for `year` over the station's constituents that `use` accepts by database name.
DirectSum direct_sum_for(const DatabaseStation& station, int year, bool leave_out_m1);

struct Value {
  double value;  // z0 included (rooted for a hydraulic station)
  double rate;   // of the sum under the root
};
Value direct_value(const DirectSum& sum, double jd_utc);

struct Extreme {
  double jd_utc;
  double value;
};
// Extremes between two instants: the rate's sign followed in steps of three minutes, each
// change closed in by bisection to a thousandth of a second.
std::vector<Extreme> direct_extremes(const DirectSum& sum, double from_jd, double to_jd);

// The engine's terms for a case of whole days [start, end) in local standard time, from a
// station as loaded from its data file (epoch = -minus_epoch); M1 optionally left out.
PredictionTerms engine_terms(const StationConstants& station, double start_day_number,
                             double end_day_number, bool leave_out_m1);
// The engine's extremes of a case, found as velmar's report finds them (1.5-hour steps, then
// the damped Newton refinement), as hours from the start.
struct EngineExtreme {
  double hours_from_start;
  double value;
};
std::vector<EngineExtreme> engine_extremes(const PredictionTerms& terms, double interval_hours);
