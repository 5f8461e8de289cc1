#include "tools/veltide/veltide_run.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "common/lower_case.h"
#include "forecast/astronomical_tide_range.h"
#include "forecast/station_position.h"
#include "forecast/station_predictor.h"
#include "prediction/value_windows.h"
#include "tools/databases/station_conversion.h"
#include "tools/veltide/sky_report.h"

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// A kind not named here is called a tide, so a new kind of current would need its own case.
std::string kind_words(StationKind kind) {
  switch (kind) {
    case StationKind::current:
      return "current";
    case StationKind::hydraulic:
      return "hydraulic current";
    default:
      return "tide";
  }
}

// There is no default label, so a compiler can warn when a new EventKind has no word here.
std::string event_word(EventKind kind) {
  switch (kind) {
    case EventKind::high:
      return "high";
    case EventKind::low:
      return "low";
    case EventKind::flood:
      return "flood";
    case EventKind::ebb:
      return "ebb";
    case EventKind::min_flood:
      return "min flood";
    case EventKind::min_ebb:
      return "min ebb";
    case EventKind::slack:
      return "slack";
  }
  return "";
}

// The factor from station units to the units asked for, and their names.
struct UnitsOut {
  double factor = 1;
  std::string name, symbol;
};
// The factor stays exactly 1 when the wanted system is the stored one, so those values pass
// unchanged. A tide station stored in feet and asked for in metres gets metres_per_foot: 10 ft
// become 3.048 m.
UnitsOut units_out(UnitsChoice choice, const StationData& station) {
  const bool current = is_current(kind_of(station));
  const bool stored_metric = is_metric_units(station.units_text);
  // `imperial` needs no test of its own: it is neither `station` nor `metric`, so it gives false.
  const bool metric =
      choice == UnitsChoice::station ? stored_metric : choice == UnitsChoice::metric;
  const double metres_per_unit = current ? metres_per_second_per_knot : metres_per_foot;
  UnitsOut u;
  if (metric != stored_metric) u.factor = metric ? metres_per_unit : 1 / metres_per_unit;
  if (current) {
    u.name = metric ? "metres per second" : "knots";
    u.symbol = metric ? "m/s" : "kn";
  } else {
    u.name = metric ? "metres" : "feet";
    u.symbol = metric ? "m" : "ft";
  }
  return u;
}

// Midnight is found through the clock and not by adding 86400 seconds to the day before, because a
// day on which the clock changes has 23 or 25 hours.
std::int64_t day_start(const OutputClock& clock, std::int64_t days) {
  return instant_of_clock_time(clock, days * seconds_per_day);
}

// "today" is the date on the report's clock: at 23:30 UTC a clock at UTC+1 already shows the next
// day.
std::int64_t days_of(const TypedDate& date, const OutputClock& clock, std::int64_t now) {
  if (date.today) {
    const ClockReading r = read_clock(clock, now);
    return *days_since_1970(r.year, r.month, r.day);
  }
  return *days_since_1970(date.year, date.month, date.day);
}

// The rate of the value itself: at a hydraulic current station the harmonic sum S is the
// signed square of the current v, so dv/dt = (dS/dt) / (2 |v|).
// The rate of the curve as it is shown: the rate of a hydraulic current's signed root (its
// permanent current, which the value holds, taken off first), not of the sum under it.
double value_rate(const StationData& station, const ValueAndRate& v) {
  return curve_rate(is_hydraulic(kind_of(station)), station.z0,
                    PredictionSample{v.value, v.rate, 0});
}

// Halves go up, before 1970 too: 89 gives 60, 90 gives 120 and -90 gives -60. A plain cast would
// round negative times toward zero.
std::int64_t rounded_to_minute(double utc_seconds) {
  return static_cast<std::int64_t>(std::floor(utc_seconds / 60 + 0.5)) * 60;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The name a source database gives the datum asked for; empty for the stored datum.
std::string database_datum_name(DatumChoice choice, const std::string& typed) {
  switch (choice) {
    case DatumChoice::mean_sea_level:
      return "MSL";
    case DatumChoice::lowest_astronomical:
      return "LAT";
    case DatumChoice::highest_astronomical:
      return "HAT";
    case DatumChoice::named:
      return typed;
    default:
      return "";
  }
}

// Whether `name` (in any case) is the station's own stored datum: its full name or its
// initials ("MLLW" for Mean Lower Low Water, "LAT" for Lowest Astronomical Tide).
bool is_stored_datum(const StationFacts& facts, const std::string& name) {
  if (name.empty() || facts.datum.empty()) return false;
  std::string initials;
  bool word_start = true;
  for (char c : facts.datum) {
    if (c == ' ') {
      word_start = true;
    } else if (word_start) {
      initials += c;
      word_start = false;
    }
  }
  return upper(name) == upper(facts.datum) || upper(name) == upper(initials);
}

// A level to the decimals its source gives it (7.475 stays 7.475, 1.5 stays 1.5): the
// shortest decimal that reads back as the stored number.
std::string source_decimals(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The level above the stored datum, station units, of the datum the station's facts name
// `name` (in any case); nothing when they hold none of that name.
std::optional<double> stored_datum_level(const StationFacts& facts, const std::string& name) {
  // Should two names differ only in case, the first one held wins.
  for (const auto& [held, level] : facts.datums)
    if (upper(held) == upper(name)) return level;
  return std::nullopt;
}

// The report's text, its rows gathered whole.
void write_report(const Report& report, OutputFormat format,
                  const std::function<void(std::string_view)>& text) {
  text(format_report(report, format));
}

}  // namespace

std::string unknown_clock_refusal(const std::string& what) {
  return what +
         ": the station does not say which standard time its constants refer to; give its "
         "hours east of UTC with --standard-offset (such as --standard-offset -5 for Eastern "
         "standard time)";
}

OutputClock report_clock(const std::string& zone_choice, const FoundStation& station,
                         std::optional<double> standard_offset_hours,
                         std::vector<std::string>& notes) {
  const std::string lower = lower_case(zone_choice);
  const bool station_or_lst = lower == "station" || lower == "lst";
  if (!standard_offset_hours) {
    // The constants' own standard time is all there is: its times are right as local
    // standard time, and any other clock would be off by the unknown offset.
    if (!station_or_lst) throw UsageError(unknown_clock_refusal("--zone " + zone_choice));
    notes.push_back(
        "the station does not say which standard time its constants refer to: times are "
        "that local standard time, not moved to any zone (--standard-offset gives it)");
    return unknown_standard_time_clock();
  }
  if (lower == "utc") return utc_clock();
  if (lower == "lst") return standard_time_clock(*standard_offset_hours);
  if (lower == "station") {
    if (!station.facts.zone.empty()) {
      if (auto clock = zone_clock(station.facts.zone)) return *clock;
      notes.push_back("the system has no time zone " + station.facts.zone +
                      ": times are local standard time");
    } else {
      notes.push_back("the station names no time zone: times are local standard time");
    }
    return standard_time_clock(*standard_offset_hours);
  }
  if (auto clock = zone_clock(zone_choice)) return *clock;
  throw UsageError("--zone " + zone_choice +
                   ": no such time zone (give station, lst, utc or a zone such as Europe/Dublin)");
}

void run_veltide(const VeltideOptions& o, std::int64_t now_utc_seconds,
                 const VeltideOutputs& outputs) {
  const FoundStation found = find_named_station(o.station, o.database);
  if (!found.lookup_note.empty()) std::cerr << "veltide: " << found.lookup_note << "\n";
  // The standard time of the constants: the station's own, else --standard-offset's; a
  // station that knows its own is not given another.
  std::optional<double> known_offset = found.standard_offset_hours;
  if (o.standard_offset_hours) {
    if (known_offset && std::fabs(*known_offset - *o.standard_offset_hours) > 1e-9)
      throw UsageError("--standard-offset: the station's file says its constants refer to UTC" +
                       offset_text(static_cast<int>(std::lround(*known_offset * 3600))) +
                       " (the option is for a station whose file does not say)");
    known_offset = o.standard_offset_hours;
  }
  if (!known_offset) {
    if (o.format == OutputFormat::icalendar)
      throw UsageError(unknown_clock_refusal("--format ics"));
    if (o.sky.sun_moon) throw UsageError(unknown_clock_refusal("--sun-moon"));
    if (o.sky.twilight) throw UsageError(unknown_clock_refusal("--twilight"));
    if (o.sky.daylight_only) throw UsageError(unknown_clock_refusal("--daylight"));
  }
  // Unknown, the constants' standard time is taken as UTC+00:00 inside, and shown as it is.
  const double standard_offset = known_offset.value_or(0);
  Report report;
  report.notes = found.notes;
  report.clock = report_clock(o.zone, found, known_offset, report.notes);
  report.station_name = found.name;
  report.origin = found.origin;
  report.source_id = found.source_id;
  report.credit = station_credit(found.facts);
  const StationKind kind = kind_of(found.station);
  report.kind_words = kind_words(kind);
  report.current = is_current(kind);
  if (report.current) {
    // A direction outside 0 to 360 degrees (361, the databases' mark) is not given.
    auto given = [](double azimuth_deg) -> std::optional<double> {
      if (azimuth_deg < 0 || azimuth_deg > 360) return std::nullopt;
      return azimuth_deg;
    };
    report.flood_direction_deg = given(found.station.flood_azimuth);
    report.ebb_direction_deg = given(found.station.ebb_azimuth);
  }
  report.latitude_deg = found.facts.latitude_deg;
  report.longitude_deg = found.facts.longitude_deg;
  if (found.reference) report.reference_name = found.reference->name;
  report.prediction = o.prediction;
  const UnitsOut units = units_out(o.units, found.station);
  report.units = units.name;
  report.unit_symbol = units.symbol;

  StationPredictor predictor = station_predictor(
      found, standard_offset, o.monthly ? PredictionMethod::monthly : PredictionMethod::yearly);
  if (!o.monthly) {
    const YearlyPrediction& y = predictor.yearly;
    report.constituent_count = static_cast<int>(y.constituents.size());
    report.method = "each UTC year's node factors and equilibrium arguments, " +
                    std::to_string(y.constituents.size()) + " constituents " +
                    (y.whole_source_set ? "of the source" : "of the data file") +
                    (predictor.differences ? " (the reference station's)" : "");
    if (!y.undefined.empty()) {
      std::string note = "no definition of";
      for (std::size_t i = 0; i < y.undefined.size(); ++i)
        note += (i ? ", " : " ") + y.undefined[i];
      report.notes.push_back(note + " in the constituent catalogue: left out");
    }
  }

  // The datum: what is subtracted from a value in station units. LAT, HAT and MSL are the
  // source database's own where the station's facts hold them, else computed from the
  // constants; the datum's text says which.
  double datum_level = 0;
  const std::string stored_datum =
      found.facts.datum.empty() ? "the station's datum" : found.facts.datum;
  if (report.current && o.datum != DatumChoice::station)
    throw UsageError("--datum: a current station has no datum (heights only)");
  // The station's own datum asked for by its name (mllw at a NOAA station) is the stored one,
  // whatever other datums the facts hold or lack.
  const DatumChoice datum_choice =
      is_stored_datum(found.facts, database_datum_name(o.datum, o.datum_name))
          ? DatumChoice::station
          : o.datum;
  const std::optional<double> database_level =
      datum_choice == DatumChoice::station
          ? std::nullopt
          : stored_datum_level(found.facts, database_datum_name(o.datum, o.datum_name));
  std::string what, how;
  if (database_level) {
    datum_level = *database_level;
    how = "from " +
          (found.facts.source.empty() ? std::string("the station's facts") : found.facts.source);
  }
  switch (datum_choice) {
    case DatumChoice::station:
      break;
    case DatumChoice::named:
      if (!database_level) {
        std::string held;
        for (const auto& entry : found.facts.datums)
          held += (held.empty() ? "" : ", ") + entry.first;
        throw UsageError("--datum " + o.datum_name + ": give station, msl, lat or hat (" +
                         (held.empty() ? "the station's facts hold no other datums"
                                       : "or one of the station's datums: " + held) +
                         ")");
      }
      what = upper(o.datum_name);
      break;
    case DatumChoice::mean_sea_level: {
      what = "mean sea level";
      if (database_level) break;
      datum_level = found.station.z0;
      if (predictor.differences) {
        const PublishedDifferences& d = *predictor.differences;
        datum_level = predictor.harmonic.station.z0 * (d.high_ratio + d.low_ratio) / 2 +
                      (d.high_difference + d.low_difference) / 2;
      }
      how = "computed from the constants";
      break;
    }
    case DatumChoice::lowest_astronomical:
    case DatumChoice::highest_astronomical: {
      const bool lowest = o.datum == DatumChoice::lowest_astronomical;
      what = std::string(lowest ? "lowest" : "highest") + " astronomical tide";
      if (database_level) break;
      const AstronomicalTideRange range = astronomical_tide_range(predictor);
      datum_level = lowest ? range.lowest : range.highest;
      how = "computed over " + astronomical_span_text();
      break;
    }
  }
  if (datum_choice == DatumChoice::station) {
    report.datum = stored_datum;
  } else {
    // How far the datum lies from the stored one, above or below it: a database's level to
    // its own decimals in the station's units, a computed or converted one to 0.01.
    const double shown_level = datum_level * units.factor;
    std::string level;
    if (database_level && units.factor == 1.0) {
      level = source_decimals(std::fabs(shown_level));
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", std::fabs(shown_level));
      level = text;
    }
    report.datum = what + " " + how + ", " + level + " " + units.symbol +
                   (shown_level < 0 ? " below " : " above ") + stored_datum;
  }
  auto shown = [&](double value) { return (value - datum_level) * units.factor; };

  if (o.prediction == Prediction::given_times) {
    for (const TypedTime& t : o.times) {
      const std::int64_t wall = *days_since_1970(t.year, t.month, t.day) * seconds_per_day +
                                t.hour * 3600 + t.minute * 60 + t.second;
      const std::int64_t instant = instant_of_clock_time(report.clock, wall);
      prepare_span(predictor, instant, instant + 1);
      const ValueAndRate v = predicted_at(predictor, instant);
      report.rows.push_back(
          {instant, "", shown(v.value),
           (predictor.differences ? v.rate : value_rate(predictor.harmonic.station, v)) *
               units.factor});
    }
    write_report(report, o.format, outputs.text);
    return;
  }

  const std::int64_t first_day = o.from ? days_of(*o.from, report.clock, now_utc_seconds)
                                        : days_of(TypedDate{true}, report.clock, now_utc_seconds);
  std::int64_t last_day = first_day + (o.days ? *o.days - 1 : 0);
  if (o.to) last_day = days_of(*o.to, report.clock, now_utc_seconds);
  if (last_day < first_day) throw UsageError("--to is before --from");
  if (last_day - first_day + 1 > longest_interval_days)
    throw UsageError("the interval is longer than 100 years (36525 days)");
  const std::int64_t from = day_start(report.clock, first_day);
  const std::int64_t to = day_start(report.clock, last_day + 1);

  // The calendar's months: those of the interval's first and last days.
  const ClockReading first_reading = read_clock(report.clock, from);
  const ClockReading last_reading = read_clock(report.clock, to - 1);
  const int calendar_months =
      (last_reading.year - first_reading.year) * 12 + last_reading.month - first_reading.month + 1;
  std::int64_t span_from = from, span_to = to;
  if (o.sky.html) {
    if (calendar_months > 24) throw UsageError("--html writes at most 24 months");
    span_from = std::min(
        from, instant_of_clock_time(
                  report.clock,
                  *days_since_1970(first_reading.year, first_reading.month, 1) * seconds_per_day));
    const int next_year = last_reading.year + last_reading.month / 12;
    const int next_month = last_reading.month % 12 + 1;
    span_to = std::max(
        to, instant_of_clock_time(report.clock,
                                  *days_since_1970(next_year, next_month, 1) * seconds_per_day));
  }
  prepare_span(predictor, span_from, span_to);

  std::optional<Observer> observer;
  // The sun's places need instants of UTC: without them a graph is drawn without nights.
  if (o.sky.needs_position() && known_offset) {
    observer = station_position(found);
    if (!observer && (o.sky.sun_moon || o.sky.twilight || o.sky.daylight_only))
      throw UsageError(
          "the station has no position (neither in its facts nor in its record): "
          "the sun and the moon need it");
  }

  // The curve as shown (datum and units), with its rate, at any instant.
  const auto shown_at = [&](double utc_seconds) {
    const ValueAndRate v = predicted_at(predictor, std::llround(utc_seconds));
    return CurveSample{
        shown(v.value),
        (predictor.differences ? v.rate : value_rate(predictor.harmonic.station, v)) *
            units.factor};
  };
  const auto curve_of = [&](std::int64_t a, std::int64_t b) {
    CurveSource curve;
    curve.value_at = [&shown_at](double utc_seconds) { return shown_at(utc_seconds).value; };
    for (const StationEvent& e : predicted_events(predictor, a, b)) {
      if (e.kind == EventKind::min_flood || e.kind == EventKind::min_ebb) continue;
      const CurveEventKind k = e.kind == EventKind::high    ? CurveEventKind::high
                               : e.kind == EventKind::low   ? CurveEventKind::low
                               : e.kind == EventKind::flood ? CurveEventKind::flood
                               : e.kind == EventKind::ebb   ? CurveEventKind::ebb
                                                            : CurveEventKind::slack;
      curve.events.push_back({e.utc_seconds, e.kind == EventKind::slack ? 0.0 : shown(e.value), k});
    }
    return curve;
  };

  if (o.prediction == Prediction::events) {
    for (const StationEvent& e : predicted_events(predictor, from, to)) {
      report.rows.push_back({rounded_to_minute(e.utc_seconds), event_word(e.kind),
                             e.kind == EventKind::slack ? 0.0 : shown(e.value), std::nullopt});
      report.rows.back().exact_utc_seconds = std::llround(e.utc_seconds);
    }
    if (observer && (o.sky.sun_moon || o.sky.twilight)) {
      for (ReportRow& row : sky_rows(*observer, report.clock, from, to, o.sky.twilight))
        report.rows.push_back(std::move(row));
      std::stable_sort(
          report.rows.begin(), report.rows.end(),
          [](const ReportRow& a, const ReportRow& b) { return a.utc_seconds < b.utc_seconds; });
    }
  } else if (o.prediction == Prediction::windows) {
    std::vector<double> turns;
    for (const StationEvent& e : predicted_events(predictor, from, to))
      if (e.kind != EventKind::slack) turns.push_back(e.utc_seconds);
    report.window_rule = window_rule_words(o.sky, report.current, units.symbol);
    report.windows = report_windows(shown_at, turns, from, to, o.sky, observer);
    if (observer && (o.sky.sun_moon || o.sky.twilight))
      report.rows = sky_rows(*observer, report.clock, from, to, o.sky.twilight);
  }
  if (o.sky.graphs())
    write_pictures(o.sky, report, curve_of(from, to), from, to, observer, outputs.file);
  if (o.sky.html) {
    // The windows of the calendar's whole months, which may reach beyond the report's span.
    std::vector<ReportWindow> calendar_windows;
    if (o.sky.window_condition) {
      std::vector<double> turns;
      for (const StationEvent& e : predicted_events(predictor, span_from, span_to))
        if (e.kind != EventKind::slack) turns.push_back(e.utc_seconds);
      calendar_windows = report_windows(shown_at, turns, span_from, span_to, o.sky, observer);
    }
    write_calendar(o.sky, report, curve_of(span_from, span_to), first_reading.year,
                   first_reading.month, calendar_months, observer, calendar_windows, outputs.file);
  }
  if (o.prediction != Prediction::series) {
    write_report(report, o.format, outputs.text);
    return;
  }
  // A series is written as it is predicted, a chunk at a time, never held whole.
  ReportStream stream = report_stream(report, o.format, outputs.text);
  ReportRow row;
  std::vector<double> values(4096);
  for (std::int64_t t = from; t < to;) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(values.size()), (to - t + o.step_seconds - 1) / o.step_seconds));
    predicted_values_at_step(predictor, t, o.step_seconds, count, values.data());
    for (std::size_t i = 0; i < count; ++i, t += o.step_seconds) {
      row.utc_seconds = t;
      row.value = shown(values[i]);
      write_report_row(stream, row);
    }
  }
  end_report(stream);
}

std::string run_veltide(const VeltideOptions& options, std::int64_t now_utc_seconds) {
  std::string text;
  VeltideOutputs outputs;
  outputs.text = [&text](std::string_view part) { text += part; };
  outputs.file = [](const std::string& path, std::string_view bytes) { replace_file(path, bytes); };
  run_veltide(options, now_utc_seconds, outputs);
  return text;
}
