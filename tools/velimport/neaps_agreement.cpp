/*
 * Measures how far tide and current curves computed here lie from those of a reference predictor
 * run in a node child process. A request goes to the child as one line of JSON and its answer
 * comes back as tagged lines, which become six-minute values and extremes. The measuring functions
 * evaluate their own curve at the same instants from the same month start, take absolute
 * differences, and pair extremes by kind and nearest time. The child's unread output is kept
 * between requests, so requests on one predictor must follow one another, each answer read to its
 * end before the next.
 */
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
#include "forecast/yearly_prediction.h"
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

// Takes its argument by value because it sorts it; the caller's order stays as it was. An even
// count gives the mean of the middle two: 1, 2, 4, 9 gives (2 + 4) / 2 = 3. No values give 0, so a
// median means something only beside a count above 0.
double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Starts from 0, which suits the absolute differences passed here; a list of negative values would
// give 0, as an empty one does.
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

// The word for the request's "n" field, which the script reads; node_corrections_name gives the
// spelling for reports, so the two must not be swapped.
const char* mode_word(NodeCorrections mode) {
  return mode == NodeCorrections::iho ? "iho" : "schureman";
}

// One extreme of a curve: hours from the month's start, level (station units), kind.
struct TimedExtreme {
  double hours = 0;
  double level = 0;
  bool high = false;
};

// Each of the predictor's extremes paired with the nearest of ours of its kind within
// extreme_pairing_hours; the figures of the pairs into `a`.
void pair_extremes(const std::vector<TimedExtreme>& reference,
                   const std::vector<TimedExtreme>& ours, PredictionAgreement& a) {
  // Only pairs within the limit enter these two lists, so unpaired extremes do not affect the
  // medians. A match is not taken out of `ours`, so one of ours may serve two of the reference's;
  // on equal distances the earlier in the list wins.
  std::vector<double> minutes, heights;
  for (const TimedExtreme& r : reference) {
    const TimedExtreme* nearest = nullptr;
    for (const TimedExtreme& g : ours)
      if (g.high == r.high &&
          (!nearest || std::fabs(g.hours - r.hours) < std::fabs(nearest->hours - r.hours)))
        nearest = &g;
    // A null pointer means that ours has no extreme of this kind at all. A distance of exactly 3
    // hours still pairs; 3.1 hours counts as unpaired.
    if (!nearest || std::fabs(nearest->hours - r.hours) > extreme_pairing_hours) {
      ++a.unpaired;
      continue;
    }
    // Hours become minutes here: turns at 6.20 h and 6.25 h differ by 3 minutes.
    minutes.push_back(std::fabs(nearest->hours - r.hours) * 60);
    heights.push_back(std::fabs(nearest->level - r.level));
  }
  // The reference count is the sum of the paired and the unpaired; our own count can be larger
  // than the pairs without any of it showing as unpaired.
  a.reference_extremes = static_cast<int>(reference.size());
  a.own_extremes = static_cast<int>(ours.size());
  a.extremes = static_cast<int>(minutes.size());
  a.median_minutes = median_of(minutes);
  a.largest_minutes = largest_of(minutes);
  a.median_height = median_of(heights);
  a.largest_height = largest_of(heights);
}

// The month starts at local midnight, so an offset east of Greenwich moves the UTC start earlier.
// For zone 0 it is (2461041.5 - 2440587.5) * 86400000 = 1767225600000 ms; for zone -5 it is
// 18000000 ms later, 05:00 UTC.
double month_start_ms(double zone_hours) {
  return (agreement_month_start_day - unix_epoch_day) * ms_per_day - zone_hours * ms_per_hour;
}

}  // namespace

const char* node_corrections_name(NodeCorrections mode) {
  return mode == NodeCorrections::iho ? "IHO" : "Schureman";
}

NeapsPredictor::NeapsPredictor() {
  node_.emplace(start_node_script(node_program(), neaps_predict_script, neaps_directory(), true));
}

NeapsPredictor::~NeapsPredictor() {
  if (!node_) return;
  // The end of its input ends it; a predictor that does not end is killed.
  node_->close_input();
  // Interrupted is stopped here because an exception leaving a destructor would end the program
  // through std::terminate.
  try {
    node_->wait(ChildProcess::Clock::now() + std::chrono::seconds(2));
  } catch (const Interrupted&) {
    // Killed; the signal is still noted and ends velimport.
  }
}

// Writes the whole request before it reads, then returns the answer's lines without the closing
// "E". A caller therefore gets a complete answer or an exception, not a part of one.
std::vector<std::string> NeapsPredictor::exchange(const std::string& text) {
  for (std::size_t sent = 0; sent < text.size();) {
    // write may take only part of the text, so `sent` advances by what was taken and the loop
    // offers the rest. An interrupted call moved nothing and is repeated from the same place.
    const ssize_t n = write(node_->input_fd(), text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the predictor stopped taking requests");
    sent += static_cast<std::size_t>(n);
  }
  std::vector<std::string> lines;
  while (true) {
    std::size_t line_end;
    // A read can bring half a line or several lines at once. Complete lines are cut from the front
    // of pending_ and the remainder waits there for the next pass.
    while ((line_end = pending_.find('\n')) == std::string::npos) {
      const ChildProcess::Read read =
          node_->read_output(pending_, ChildProcess::Clock::now() + node_time_limit());
      if (read == ChildProcess::Read::timed_out) {
        // The child is ended before the throw: an answer arriving late would otherwise be taken
        // for the answer to the next request.
        node_->kill_now();
        throw std::runtime_error("the predictor did not answer within the time limit");
      }
      if (read == ChildProcess::Read::ended)
        throw std::runtime_error("the predictor ended without an answer");
    }
    std::string line = pending_.substr(0, line_end);
    pending_.erase(0, line_end + 1);
    if (line == "E") return lines;
    lines.push_back(std::move(line));
  }
}

// Builds one JSON line, sends it, and sorts the answer's lines by their first letter: V for
// levels, X for an extreme. Lines with another letter are ignored.
NeapsPredictor::Answer NeapsPredictor::predict(const std::vector<NeapsConstituent>& constituents,
                                               double start_ms, double days, NodeCorrections mode) {
  std::ostringstream request;
  // Seventeen significant digits let a double be read back exactly. With the stream's usual six, a
  // start of 1767225600000 would be written 1.76723e+12 and be off by more than an hour.
  request.precision(17);
  request << "{\"c\":[";
  for (std::size_t i = 0; i < constituents.size(); ++i)
    request << (i ? "," : "") << "[\"" << constituents[i].name << "\"," << constituents[i].amplitude
            << "," << constituents[i].phase_deg << "]";
  // The end is given as an instant, not a length: 31 days add 2678400000 ms. The newline closes
  // the request, so the text before it must stay on one line.
  request << "],\"start\":" << start_ms << ",\"end\":" << start_ms + days * ms_per_day
          << ",\"n\":\"" << mode_word(mode) << "\"}\n";
  Answer answer;
  for (const std::string& line : exchange(request.str())) {
    // An empty line must be skipped first, since substr(1) throws on an empty string.
    if (line.empty()) continue;
    std::istringstream fields(line.substr(1));
    if (line[0] == 'V') {
      // Values are appended in the order received, so their index alone gives their time, and they
      // may be spread over several V lines.
      double v;
      while (fields >> v) answer.values.push_back(v);
    } else if (line[0] == 'X') {
      // The instant comes in UTC milliseconds and is stored as hours from the start: 5400000 ms
      // after it becomes 1.5. Any kind other than "H" counts as a low.
      double ms = 0, level = 0;
      std::string kind;
      fields >> ms >> level >> kind;
      answer.extremes.push_back({(ms - start_ms) / ms_per_hour, level, kind == "H"});
    }
  }
  return answer;
}

std::vector<NeapsPredictor::Terms> NeapsPredictor::terms(const std::vector<std::string>& names,
                                                         double at_ms, NodeCorrections mode) {
  std::ostringstream request;
  request.precision(17);
  request << "{\"factors\":[";
  for (std::size_t i = 0; i < names.size(); ++i)
    request << (i ? "," : "") << '"' << names[i] << '"';
  request << "],\"at\":" << at_ms << ",\"n\":\"" << mode_word(mode) << "\"}\n";
  std::vector<Terms> out;
  for (const std::string& line : exchange(request.str())) {
    // Answer lines are matched by their tag, and the name in each tells the caller which
    // constituent it is; with unknown names left out, positions in `out` need not match those in
    // `names`.
    if (!line.starts_with("F ")) continue;
    std::istringstream fields(line.substr(2));
    Terms t;
    fields >> t.name >> t.speed_deg_per_hour >> t.argument_deg >> t.node_factor;
    // fmod keeps the sign of its argument, so a negative remainder needs one more turn: 750
    // becomes 30, and -30 stays -30 and then becomes 330.
    t.argument_deg = std::fmod(t.argument_deg, 360.0);
    if (t.argument_deg < 0) t.argument_deg += 360;
    out.push_back(t);
  }
  return out;
}

std::vector<NeapsConstituent> predictor_constituents(const NeapsStation& station, bool ours_only) {
  std::vector<NeapsConstituent> out;
  for (const NeapsConstituent& c : station.constituents) {
    // The test uses the database's spelling and so comes before the renaming below. With ours_only
    // false neither happens, and measure_yearly_agreement does its own renaming.
    if (ours_only && !neaps_constituent_name(c.name)) continue;
    NeapsConstituent given = c;
    if (ours_only) given.name = predictor_name(c.name);
    out.push_back(given);
  }
  return out;
}

// Takes the constants through the text of a station file and its parser, without touching the
// disk, so that they carry whatever rounding the file format brings. The notes on the time zone
// are dropped.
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
                                      NodeCorrections mode) {
  const NeapsPredictor::Answer reference =
      predictor.predict(predictor_constituents(station, ours_only), month_start_ms(zone_hours),
                        agreement_month_days, mode);

  // velmar's values, as its reports compute them for a case of that month.
  const AstroElements elements = compute_elements(
      agreement_month_start_day, agreement_month_start_day + agreement_month_days / 2);
  // One set of factors, taken from the month's start day and its middle 15.5 days later, serves
  // all the values of the month.
  const ConstituentFactors factors = compute_constituent_factors(elements);
  std::array<double, constituent_count> epoch{};
  // The file holds the epochs negated, and compute_prediction_terms is given them with the sign
  // turned back: a stored -120 becomes 120.
  for (int k = 0; k < constituent_count; ++k) epoch[k] = -stored.minus_epoch[k];
  const PredictionTerms terms =
      compute_prediction_terms(factors, stored.amplitude, epoch, stored.z0,
                               is_hydraulic(station_kind_of(stored.station_kind)));

  PredictionAgreement a;
  std::vector<double> value_differences;
  // The predictor's values set the count and the times: index 25 is 2.5 hours from the month's
  // start. Its curve has no mean level, so the stored Z0 is added to it before the difference is
  // taken.
  for (std::size_t i = 0; i < reference.values.size(); ++i) {
    const double hours = static_cast<double>(i) * step_hours;
    const double ours = evaluate_tide(terms, hours).tide_value;
    value_differences.push_back(std::fabs(ours - (reference.values[i] + stored.z0)));
  }
  a.values = static_cast<int>(value_differences.size());
  a.median_value = median_of(value_differences);
  a.largest_value = largest_of(value_differences);
  // For a current station the counts of extremes stay 0, which here means not compared.
  if (station_kind_of(stored.station_kind) != StationKind::tide) return a;

  // The predictor's extremes are raised by Z0 as its values were; without that, the height
  // differences would contain the mean level.
  std::vector<TimedExtreme> theirs, ours;
  for (const NeapsPredictor::Extreme& r : reference.extremes)
    theirs.push_back({r.hours, r.level + stored.z0, r.high});
  for (const PredictedExtreme& g :
       predicted_extremes(stored, agreement_month_start_day, agreement_month_days))
    ours.push_back({g.hours, g.value, g.high});
  pair_extremes(theirs, ours, a);
  return a;
}

PredictionAgreement measure_yearly_agreement(const NeapsStation& station, double zone_hours,
                                             NeapsPredictor& predictor, NodeCorrections mode,
                                             const std::set<std::string>& left_out) {
  const double start_ms = month_start_ms(zone_hours);
  // Every constituent, SA_KV and S1_KV under the names the predictor knows them by (it
  // would leave them out), so that the two sums hold the same terms.
  std::vector<NeapsConstituent> given = predictor_constituents(station, false);
  // left_out holds the database's spellings, so the removal must come before the renaming: once
  // SA_KV has become SA, an entry "SA_KV" would no longer match it.
  std::erase_if(given, [&](const NeapsConstituent& c) { return left_out.contains(c.name); });
  for (NeapsConstituent& c : given) c.name = predictor_name(c.name);
  const NeapsPredictor::Answer reference =
      predictor.predict(given, start_ms, agreement_month_days, mode);
  // veltide's constituents as it reads a world station: the conversion's names and phases
  // (one entry for each of the database's, in its order).
  const DatabaseStation converted = neaps_reference_station(station, station.name);
  // The converted list is read by the index of the station's own list, so both must keep the same
  // length and order. The filter looks at the original name, as the one above does, to keep the
  // two sums alike.
  std::vector<FactConstituent> all;
  for (std::size_t i = 0; i < station.constituents.size(); ++i)
    if (!left_out.contains(station.constituents[i].name))
      all.push_back({converted.constituents[i].name, converted.constituents[i].amplitude,
                     converted.constituents[i].epoch_deg});
  StationData data;
  data.station_kind = station.current ? 1 : 0;
  YearlyPrediction yearly = yearly_prediction(data, all, 0);
  // The yearly method counts in UTC seconds since 1970, where measure_agreement counts hours from
  // the month's start. Consecutive samples are 0.1 * 3600 = 360 seconds apart.
  const double start_seconds = start_ms / 1000;

  PredictionAgreement a;
  std::vector<double> value_differences;
  for (std::size_t i = 0; i < reference.values.size(); ++i) {
    const double seconds = start_seconds + static_cast<double>(i) * step_hours * 3600;
    // Neither side gets Z0 here, unlike in measure_agreement.
    value_differences.push_back(
        std::fabs(yearly_sample(yearly, seconds).tide_value - reference.values[i]));
  }
  a.values = static_cast<int>(value_differences.size());
  a.median_value = median_of(value_differences);
  a.largest_value = largest_of(value_differences);
  if (station.current) return a;

  std::vector<TimedExtreme> theirs, ours;
  for (const NeapsPredictor::Extreme& r : reference.extremes)
    theirs.push_back({r.hours, r.level, r.high});
  // The search takes whole seconds, 31 * 86400 = 2678400 of them. Event times below are measured
  // from the unrounded start, so rounding down does not shift them against the predictor's.
  const auto from = static_cast<std::int64_t>(std::floor(start_seconds));
  const auto to = from + static_cast<std::int64_t>(agreement_month_days * 86400);
  for (const StationEvent& e : yearly_events(yearly, from, to))
    if (e.kind == EventKind::high || e.kind == EventKind::low)
      ours.push_back({(e.utc_seconds - start_seconds) / 3600, e.value, e.kind == EventKind::high});
  pair_extremes(theirs, ours, a);
  return a;
}

// Compares two stored stations without the predictor. `a` stands as the reference: its extremes
// look for partners in `b`, so swapping the arguments can change the pairs and the unpaired count.
// Each curve includes its own Z0, so a difference in mean level shows in the values.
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
  // 31 * 24 / 0.1 is 7440 steps and, with both ends, 7441 values. Rounding guards against a
  // quotient just under the whole number, because 0.1 has no exact binary form.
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
  // The pairing follows the rule of pair_extremes: same kind, nearest in time, at most
  // extreme_pairing_hours apart. It reads PredictedExtreme directly, and reference_extremes and
  // own_extremes stay 0 in this result.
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
