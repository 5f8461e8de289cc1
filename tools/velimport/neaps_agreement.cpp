#include "tools/velimport/neaps_agreement.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "common/console.h"
#include "harmonic/astro_elements.h"
#include "harmonic/constituent_factors.h"
#include "harmonic/tide_evaluation.h"
#include "harmonic/time_scale.h"
#include "neaps_predict_script.h"
#include "stationfiles/station_record.h"
#include "tools/databases/neaps_conversion.h"
#include "tools/databases/station_conversion.h"
#include "tools/velimport/station_import.h"
#include "tools/velimport/subordinate_import.h"

namespace {

constexpr double unix_epoch_day = 2440587.5;  // 1970/01/01 00:00 UTC
constexpr double ms_per_day = 86400000.0;
constexpr double ms_per_hour = 3600000.0;
constexpr double step_hours = 0.1;  // six minutes

double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double largest_of(const std::vector<double>& values) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, v);
  return largest;
}

// The predictor's name for one of the 37 from the database's spelling.
std::string predictor_name(const std::string& name) {
  if (name == "SA_KV") return "SA";
  if (name == "S1_KV") return "S1";
  return name;
}

}  // namespace

NeapsPredictor::NeapsPredictor() {
  node_.emplace(start_node_script(node_program(), neaps_predict_script, neaps_directory(), true));
}

NeapsPredictor::~NeapsPredictor() {
  if (!node_) return;
  // The end of its input ends it; a predictor that does not end is killed.
  node_->close_input();
  try {
    node_->wait(ChildProcess::Clock::now() + std::chrono::seconds(2));
  } catch (const Interrupted&) {
    // Killed; the signal is still noted and ends velimport.
  }
}

const char* node_corrections_name(NodeCorrections corrections) {
  return corrections == NodeCorrections::iho ? "IHO" : "Schureman";
}

NeapsPredictor::Answer NeapsPredictor::predict(const std::vector<NeapsConstituent>& constituents,
                                               double start_ms, double days,
                                               NodeCorrections corrections) {
  std::ostringstream request;
  request.precision(17);
  request << "{\"c\":[";
  for (std::size_t i = 0; i < constituents.size(); ++i)
    request << (i ? "," : "") << "[\"" << constituents[i].name << "\"," << constituents[i].amplitude
            << "," << constituents[i].phase_deg << "]";
  request << "],\"start\":" << start_ms << ",\"end\":" << start_ms + days * ms_per_day
          << ",\"n\":\"" << (corrections == NodeCorrections::iho ? "iho" : "schureman") << "\"}\n";
  const std::string text = request.str();
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = write(node_->input_fd(), text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the predictor stopped taking requests");
    sent += static_cast<std::size_t>(n);
  }
  Answer answer;
  while (true) {
    std::size_t line_end;
    while ((line_end = pending_.find('\n')) == std::string::npos) {
      const ChildProcess::Read read =
          node_->read_output(pending_, ChildProcess::Clock::now() + node_time_limit());
      if (read == ChildProcess::Read::timed_out) {
        node_->kill_now();
        throw std::runtime_error("the predictor did not answer within the time limit");
      }
      if (read == ChildProcess::Read::ended)
        throw std::runtime_error("the predictor ended without an answer");
    }
    const std::string line = pending_.substr(0, line_end);
    pending_.erase(0, line_end + 1);
    if (line == "E") return answer;
    std::istringstream fields(line.substr(1));
    if (line[0] == 'V') {
      double v;
      while (fields >> v) answer.values.push_back(v);
    } else if (line[0] == 'X') {
      double ms = 0, level = 0;
      std::string kind;
      fields >> ms >> level >> kind;
      answer.extremes.push_back({(ms - start_ms) / ms_per_hour, level, kind == "H"});
    }
  }
}

std::vector<NeapsConstituent> predictor_constituents(const NeapsStation& station, bool ours_only) {
  std::vector<NeapsConstituent> out;
  for (const NeapsConstituent& c : station.constituents) {
    if (ours_only && !neaps_constituent_name(c.name)) continue;
    NeapsConstituent given = c;
    if (ours_only) given.name = predictor_name(c.name);
    out.push_back(given);
  }
  return out;
}

StoredNeapsStation stored_neaps_station(const NeapsStation& station) {
  const DatabaseStation converted = neaps_reference_station(station, station.name);
  StoredNeapsStation out;
  std::vector<std::string> notes;
  out.zone_hours = import_zone_hours(converted.time_zone, 0, notes);
  out.constants = parse_station_file(
      station_file_contents(
          imported_constants(converted, out.zone_hours, station_record_template(), false),
          StationLayout::harmonic),
      0);
  return out;
}

PredictionAgreement measure_agreement(const NeapsStation& station, const StationConstants& stored,
                                      double zone_hours, bool ours_only, NeapsPredictor& predictor,
                                      NodeCorrections corrections) {
  const double start_ms =
      (agreement_month_start_day - unix_epoch_day) * ms_per_day - zone_hours * ms_per_hour;
  const NeapsPredictor::Answer reference = predictor.predict(
      predictor_constituents(station, ours_only), start_ms, agreement_month_days, corrections);

  // velmar's values, as its reports compute them for a case of that month.
  const AstroElements elements = compute_elements(
      agreement_month_start_day, agreement_month_start_day + agreement_month_days / 2);
  const ConstituentFactors factors = compute_constituent_factors(elements);
  std::array<double, constituent_count> epoch{};
  for (int k = 0; k < constituent_count; ++k) epoch[k] = -stored.minus_epoch[k];
  const PredictionTerms terms =
      compute_prediction_terms(factors, stored.amplitude, epoch, stored.z0,
                               is_hydraulic(station_kind_of(stored.station_kind)));

  PredictionAgreement a;
  std::vector<double> value_differences;
  for (std::size_t i = 0; i < reference.values.size(); ++i) {
    const double hours = static_cast<double>(i) * step_hours;
    const double ours = evaluate_tide(terms, hours).tide_value;
    value_differences.push_back(std::fabs(ours - (reference.values[i] + stored.z0)));
  }
  a.values = static_cast<int>(value_differences.size());
  a.median_value = median_of(value_differences);
  a.largest_value = largest_of(value_differences);
  if (station_kind_of(stored.station_kind) != StationKind::tide) return a;

  const std::vector<PredictedExtreme> ours =
      predicted_extremes(stored, agreement_month_start_day, agreement_month_days);
  std::vector<double> minutes, heights;
  for (const NeapsPredictor::Extreme& r : reference.extremes) {
    const PredictedExtreme* nearest = nullptr;
    for (const PredictedExtreme& g : ours)
      if (g.high == r.high &&
          (!nearest || std::fabs(g.hours - r.hours) < std::fabs(nearest->hours - r.hours)))
        nearest = &g;
    if (!nearest || std::fabs(nearest->hours - r.hours) > extreme_pairing_hours) {
      ++a.unpaired;
      continue;
    }
    minutes.push_back(std::fabs(nearest->hours - r.hours) * 60);
    heights.push_back(std::fabs(nearest->value - (r.level + stored.z0)));
  }
  a.extremes = static_cast<int>(minutes.size());
  a.median_minutes = median_of(minutes);
  a.largest_minutes = largest_of(minutes);
  a.median_height = median_of(heights);
  a.largest_height = largest_of(heights);
  return a;
}

PredictionAgreement compare_stored_stations(const StationConstants& a, const StationConstants& b) {
  auto terms_of = [](const StationConstants& station) {
    const AstroElements elements = compute_elements(
        agreement_month_start_day, agreement_month_start_day + agreement_month_days / 2);
    std::array<double, constituent_count> epoch{};
    for (int k = 0; k < constituent_count; ++k) epoch[k] = -station.minus_epoch[k];
    return compute_prediction_terms(compute_constituent_factors(elements), station.amplitude, epoch,
                                    station.z0,
                                    is_hydraulic(station_kind_of(station.station_kind)));
  };
  const PredictionTerms first = terms_of(a), second = terms_of(b);
  PredictionAgreement agreement;
  std::vector<double> values;
  const auto steps =
      static_cast<int>(std::lround(agreement_month_days * hours_per_day / step_hours));
  for (int i = 0; i <= steps; ++i) {
    const double hours = i * step_hours;
    values.push_back(std::fabs(evaluate_tide(first, hours).tide_value -
                               evaluate_tide(second, hours).tide_value));
  }
  agreement.values = static_cast<int>(values.size());
  agreement.median_value = median_of(values);
  agreement.largest_value = largest_of(values);
  const auto first_extremes =
      predicted_extremes(a, agreement_month_start_day, agreement_month_days);
  const auto second_extremes =
      predicted_extremes(b, agreement_month_start_day, agreement_month_days);
  std::vector<double> minutes, heights;
  for (const PredictedExtreme& r : first_extremes) {
    const PredictedExtreme* nearest = nullptr;
    for (const PredictedExtreme& g : second_extremes)
      if (g.high == r.high &&
          (!nearest || std::fabs(g.hours - r.hours) < std::fabs(nearest->hours - r.hours)))
        nearest = &g;
    if (!nearest || std::fabs(nearest->hours - r.hours) > extreme_pairing_hours) {
      ++agreement.unpaired;
      continue;
    }
    minutes.push_back(std::fabs(nearest->hours - r.hours) * 60);
    heights.push_back(std::fabs(nearest->value - r.value));
  }
  agreement.extremes = static_cast<int>(minutes.size());
  agreement.median_minutes = median_of(minutes);
  agreement.largest_minutes = largest_of(minutes);
  agreement.median_height = median_of(heights);
  agreement.largest_height = largest_of(heights);
  return agreement;
}
