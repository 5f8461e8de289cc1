// Hand-made stations and cases for the report tests: a few waves of chosen amplitude,
// speed and phase put straight into the prediction terms, a second evaluation of them
// written out here, extremes found by a fine scan, and calendar dates from std::chrono.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "harmonic/angles.h"
#include "velmar_dialogue_fixture.h"

namespace report_test {

// One harmonic term: amplitude * cos(speed * t + phase), t in hours from the start.
struct Wave {
  double amplitude;
  double speed_degrees_per_hour;
  double phase_degrees;
};

struct TestStation {
  double kind = 0;  // 0 tide, 1 current, 2 hydraulic current
  double z0 = 0;
  std::vector<Wave> waves;
  std::string title = "TEST HARBOUR, OAHU";
  double flood_azimuth = 90;
  double ebb_azimuth = 270;
};

// Puts the station into the record: the station fields the reports read and the
// prediction terms the evaluation reads.
inline void load_station(Velmar& velmar, const TestStation& s) {
  velmar.station.station_kind = s.kind;
  velmar.station.z0 = s.z0;
  velmar.station.station_title = s.title;
  velmar.station.flood_azimuth = s.flood_azimuth;
  velmar.station.ebb_azimuth = s.ebb_azimuth;
  velmar.station.height_units = "FEET";
  velmar.station.current_units = "KNOTS";
  PredictionTerms terms;
  double bound = 0;
  for (std::size_t k = 0; k < s.waves.size(); ++k) {
    terms.amplitude_factor[k] = s.waves[k].amplitude;
    terms.speed[k] = s.waves[k].speed_degrees_per_hour * deg_to_rad;
    terms.phase[k] = s.waves[k].phase_degrees * deg_to_rad;
    bound += s.waves[k].amplitude;
  }
  terms.amplitude_bound = s.kind == 2 ? std::sqrt(bound) : bound;
  terms.z0 = s.z0;
  terms.signed_root = s.kind == 2;
  velmar.terms = terms;
}

// Julian date of 00:00 of a civil date (1970-01-01 is 2440587.5).
inline double day_number_of(std::chrono::year_month_day date) {
  return 2440587.5 + static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count());
}

// A case from `start` over `days` days.
inline void set_case(Velmar& velmar, std::chrono::year_month_day start, int days) {
  CaseSettings& c = velmar.settings;
  c.start_date.parsed_year = static_cast<int16_t>(static_cast<int>(start.year()));
  c.start_date.parsed_month = static_cast<int16_t>(static_cast<unsigned>(start.month()));
  c.start_date.parsed_day = static_cast<int16_t>(static_cast<unsigned>(start.day()));
  c.start_date.leap_flag = start.year().is_leap() ? 1 : 0;
  c.start_date.parsed_day_number = day_number_of(start);
  c.end_day_number = c.start_date.parsed_day_number + days;
  c.interval_hours = static_cast<int16_t>(24 * days);
  c.middle_day_number = (c.start_date.parsed_day_number + c.end_day_number) / 2;
}

// "YYYY/MM/DD" of the date `day_offset` days after `start`.
inline std::string date_text(std::chrono::year_month_day start, long day_offset) {
  const std::chrono::year_month_day d{std::chrono::sys_days(start) + std::chrono::days(day_offset)};
  char text[32];
  std::snprintf(text, sizeof text, "%4d/%02u/%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return text;
}

// The second evaluation: value (z0 included, signed root for kind 2), and the rate and
// acceleration of the sum of the waves.
struct Reference {
  double value;
  double rate;
  double acceleration;
};
inline Reference reference_at(const TestStation& s, double t) {
  double sum = 0, rate = 0, acceleration = 0;
  for (const Wave& w : s.waves) {
    const double speed = w.speed_degrees_per_hour * deg_to_rad;
    const double angle = speed * t + w.phase_degrees * deg_to_rad;
    sum += w.amplitude * std::cos(angle);
    rate -= w.amplitude * speed * std::sin(angle);
    acceleration -= w.amplitude * speed * speed * std::cos(angle);
  }
  if (s.kind == 2) sum = (sum > 0 ? 1 : sum < 0 ? -1 : 0) * std::sqrt(std::fabs(sum));
  return {sum + s.z0, rate, acceleration};
}

// Every zero of the rate after t = 0 up to the first at or after `end_hours`, found by a
// scan in steps of `scan_hours` and bisection of each sign change to 1e-10 hours.
inline std::vector<double> reference_extremes(const TestStation& s, double end_hours,
                                              double scan_hours = 0.01) {
  std::vector<double> times;
  double t = 0;
  double r = reference_at(s, t).rate;
  while (times.empty() || times.back() < end_hours) {
    const double next = t + scan_hours;
    const double r_next = reference_at(s, next).rate;
    if ((r > 0) != (r_next > 0)) {
      double lo = t, hi = next;
      while (hi - lo > 1e-10) {
        const double mid = (lo + hi) / 2;
        if ((reference_at(s, mid).rate > 0) == (r > 0))
          lo = mid;
        else
          hi = mid;
      }
      times.push_back((lo + hi) / 2);
    }
    t = next;
    r = r_next;
  }
  return times;
}

inline std::string printf_text(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string printer_bytes(const velmar_fixture::ScriptedVelmar& v) {
  return std::filesystem::exists(v.printer.path) ? read_file_bytes(v.printer.path) : std::string();
}

// The screen's title row: the title at column 20, today's date at column 57.
inline std::string title_at_20() { return velmar_fixture::title_row(); }
// The title from column 1 and today's date in the next print zone (column 29).
inline std::string title_at_1() { return "TIDE PREDICTION PROGRAM     2024-07-04"; }

inline constexpr const char* local_time =
    "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.";

// Row 25 with a hint from column 27.
inline std::string hint_row(const std::string& hint) { return std::string(26, ' ') + hint; }

// Stations used across the report tests: a mixed tide, a current and a hydraulic current.
inline TestStation tide_station() {
  TestStation s;
  s.kind = 0;
  s.z0 = 1.23;
  s.waves = {
      {1.0, 28.9841042, 40}, {0.25, 30.0, 75}, {0.35, 15.0410686, 200}, {0.25, 13.9430356, 10}};
  s.title = "TEST HARBOUR, OAHU";
  return s;
}
inline TestStation current_station() {
  TestStation s;
  s.kind = 1;
  s.z0 = 0.2;
  s.waves = {{1.7, 28.9841042, 300}, {0.4, 30.0, 20}, {0.3, 15.0410686, 120}};
  s.title = "TEST PASSAGE ENTRANCE";
  s.flood_azimuth = 65;
  s.ebb_azimuth = 245.5;
  return s;
}
inline TestStation hydraulic_station() {
  TestStation s;
  s.kind = 2;
  s.z0 = -0.1;
  s.waves = {{4.0, 28.9841042, 130}, {1.0, 30.0, 250}, {0.8, 13.9430356, 60}};
  s.title = "TEST NARROWS (HYDRAULIC)";
  s.flood_azimuth = 10;
  s.ebb_azimuth = 190;
  return s;
}

}  // namespace report_test
