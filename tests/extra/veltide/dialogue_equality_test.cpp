// veltide against the dialogue over every reference station of the database for a sample
// month: the station read straight from the database by veltide, and the same station
// imported by velimport and loaded as velmar loads it, with the case set up by velmar's own
// date reading and factor computation. For a one-month interval veltide's values and rates
// at given times must equal the given-times report's exactly, and every extreme that the
// highs-and-lows report finds (the one past the ending date aside) must be among veltide's
// at the same minute with the same value.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "extra/velimport/database_test_support.h"
#include "forecast/monthly_prediction.h"
#include "prediction/extreme_search.h"
#include "stationfiles/station_record.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/station_conversion.h"
#include "tools/databases/station_source.h"
#include "tools/velimport/station_import.h"
#include "velmar/calendar.h"
#include "velmar/case_factors.h"
#include "velmar/velmar_state.h"

namespace {

constexpr int sample_year = 2027, sample_month = 3;  // 31 days, US clocks change inside it
const char* const start_text = "2027/03/01";
const char* const end_text = "2027/03/31";

// The case as velmar sets it up from the two typed dates.
void set_up_case(Velmar& velmar) {
  CaseSettings& s = velmar.settings;
  s.start_date = parse_date(start_text, 0);
  s.end_day_number = parse_date(end_text, 0).parsed_day_number + 1;
  s.interval_hours =
      static_cast<int16_t>(std::lround((s.end_day_number - s.start_date.parsed_day_number) * 24));
  s.middle_day_number = (s.start_date.parsed_day_number + s.end_day_number) * 0.5;
  compute_case_factors(velmar);
}

// A given time as the report reads "YYYY/MM/DD/HH:MM": hours from the start.
double given_hours_from_start(const Velmar& velmar, int day, int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d/%02d:%02d", sample_year, sample_month, day, hour,
                minute);
  const std::string given = text;
  return (parse_date(given, 0).parsed_day_number - velmar.settings.start_date.parsed_day_number) *
             24 +
         (date_field_value(given.substr(11, 2)) + date_field_value(given.substr(14)) / 60);
}

struct Tally {
  int stations = 0, refused = 0, values = 0, dialogue_extremes = 0, veltide_extremes = 0;
  int value_faults = 0, extreme_faults = 0;
  std::string first_faults;
};

// The data file velimport stores for a station (its conversion and bytes, without the
// store's flushes), loaded as velmar loads it.
StationData as_velmar_loads_it(const DatabaseStation& station) {
  std::vector<std::string> notes;
  const double zone = import_zone_hours(station.time_zone, station.zone_offset_hours, notes);
  std::string record = station_record_template();
  const std::string name_and_position = record_name_and_position(station);
  record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  write_file_bytes("STATION.TID",
                   station_file_contents(imported_constants(station, zone, record, false),
                                         StationLayout::harmonic));
  return load_station("STATION.TID", 0).station;
}

void compare_station(const StationSummary& summary, Tally& tally) {
  // The scratch directory holds no list, and a data file of another name.
  FoundStation found;
  try {
    found = find_named_station("#" + std::to_string(summary.record_number), std::nullopt);
  } catch (const std::runtime_error&) {
    ++tally.refused;
    return;
  }
  const auto station = read_database_station(summary.record_number);
  if (!station_kind_of_units(station->level_units)) {
    ++tally.refused;
    return;
  }
  ++tally.stations;
  ScriptedKeys keys;
  Console console = scripted_console(keys);
  Printer printer;
  Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
  velmar.station = as_velmar_loads_it(*station);
  set_up_case(velmar);

  MonthlyPrediction prediction = monthly_prediction(found.station, *found.standard_offset_hours);
  const MonthCase& month = month_case(prediction, sample_year, sample_month);
  auto fault = [&](int& count, const std::string& what) {
    if (++count <= 3 && tally.first_faults.size() < 2000)
      tally.first_faults += "\n  #" + std::to_string(summary.record_number) + " " + what;
  };

  // Given times: 5 hours 7 minutes apart through the month.
  for (int minutes = 0; minutes < 31 * 24 * 60; minutes += 307) {
    const int day = 1 + minutes / 1440, hour = minutes % 1440 / 60, minute = minutes % 60;
    const PredictionSample want =
        prediction_at(velmar.terms, given_hours_from_start(velmar, day, hour, minute));
    const PredictionSample got =
        prediction_at_instant(prediction, month.start_utc_seconds + minutes * 60);
    ++tally.values;
    if (got.tide_value != want.tide_value || got.tide_rate != want.tide_rate)
      fault(tally.value_faults, "value at minute " + std::to_string(minutes));
  }

  // Highs and lows: the report's, up to the end of its interval.
  const std::vector<TideExtreme> dialogue =
      find_extremes(velmar.terms, velmar.settings.interval_hours);
  const std::vector<StationEvent> events = station_events(
      prediction, month.start_utc_seconds,
      month.start_utc_seconds + static_cast<std::int64_t>(month.interval_hours * 3600));
  tally.dialogue_extremes += static_cast<int>(dialogue.size());
  for (const StationEvent& e : events) tally.veltide_extremes += e.kind != EventKind::slack;
  for (const TideExtreme& d : dialogue) {
    // The report's minute: the time of day plus 0.00833 hours, cut to the minute.
    const double report_minutes = std::floor((d.hours_from_start + 0.00833) * 60);
    bool matched = false;
    for (const StationEvent& e : events) {
      const double hours = (e.utc_seconds - static_cast<double>(month.start_utc_seconds)) / 3600;
      if (e.kind == EventKind::slack || std::fabs(hours - d.hours_from_start) > 0.1) continue;
      const double minutes = std::floor(hours * 60 + 0.5);
      // The two roundings differ only within 0.0002 minutes of a half minute.
      const double half_distance = std::fabs(hours * 60 - std::floor(hours * 60) - 0.5);
      matched = e.value == d.sample.tide_value &&
                (minutes == report_minutes || half_distance < 0.001) &&
                is_maximum(e.kind) == d.maximum;
    }
    if (!matched)
      fault(tally.extreme_faults, "extreme at hour " + std::to_string(d.hours_from_start));
  }
}

TEST(DialogueEquality, OneMonthAtEveryReferenceStationEqualsTheDialoguesCase) {
  SKIP_WITHOUT_DATABASE();
  Tally tally;
  ScratchDirectory scratch;
  for (const StationSummary& s : reference_stations()) compare_station(s, tally);
  std::cout << "[figures] dialogue equality, 2027-03: " << tally.stations << " stations ("
            << tally.refused << " refused), " << tally.values << " given times, "
            << tally.dialogue_extremes << " extremes of the dialogue, " << tally.veltide_extremes
            << " of veltide\n";
  EXPECT_GT(tally.stations, 1000);
  EXPECT_EQ(tally.value_faults, 0) << tally.first_faults;
  EXPECT_EQ(tally.extreme_faults, 0) << tally.first_faults;
  EXPECT_GE(tally.veltide_extremes, tally.dialogue_extremes);
}

}  // namespace
