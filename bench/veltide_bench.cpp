// Cost of veltide's predictions at Seattle over a year: one-minute values and the highs and
// lows (each month predicted as its own case, every extreme searched), next to the
// dialogue's hourly report over the same year as the yardstick per value.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forecast/station_predictor.h"
#include "stationfiles/station_facts.h"
#include "tools/databases/station_source.h"
#include "velmar/reports/report_hourly.h"
#include "velmar/velmar_state.h"

namespace {

// 1798761600 is 2027-01-01 00:00 UTC; midnight PST comes eight hours later, so 28800 s are added,
// giving 1798790400.
constexpr std::int64_t year_2027_pst = 1798761600 + 8 * 3600;  // 2027-01-01 00:00 PST
// 2027 is not a leap year, so 365 days reach exactly to midnight PST on 2028-01-01.
constexpr std::int64_t year_seconds = 365 * 86400;

// The path starts from VELMAR_SOURCE_DIR, so the result does not depend on the directory the
// benchmark is run from.
std::string seattle_file() {
  std::ifstream file(std::filesystem::path(VELMAR_SOURCE_DIR) / "stations/SEATTLE.TID",
                     std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Reads the file once and parses the same bytes twice, for the station data and for the facts. The
// benchmarks call it ahead of their timing loops, so none of this work is measured.
FoundStation seattle() {
  const std::string bytes = seattle_file();
  FoundStation found;
  found.station = station_data_of(parse_station_file(bytes, 0));
  found.facts = read_station_facts(bytes);
  found.standard_offset_hours = found.facts.standard_offset_hours;
  return found;
}

void BM_VeltideYearOfMinuteValuesSeattle(benchmark::State& state) {
  const FoundStation station = seattle();
  for (auto _ : state) {
    // Built anew in each iteration, so its construction is timed and nothing kept in it carries
    // over to the next pass.
    StationPredictor predictor = station_predictor(station, -8);
    double sum = 0;
    // The end is excluded: the last value is at 23:59 on 31 December, which makes 31536000 / 60 =
    // 525600 values, the count reported below.
    for (std::int64_t t = year_2027_pst; t < year_2027_pst + year_seconds; t += 60)
      sum += predicted_at(predictor, t).value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (year_seconds / 60));
}
BENCHMARK(BM_VeltideYearOfMinuteValuesSeattle)->Unit(benchmark::kMillisecond);

void BM_VeltideYearOfHighsAndLowsSeattle(benchmark::State& state) {
  const FoundStation station = seattle();
  // Kept outside the loop because the item count needs it afterwards; every pass covers the same
  // year, so the last count stands for each.
  std::size_t events = 0;
  for (auto _ : state) {
    StationPredictor predictor = station_predictor(station, -8);
    events = predicted_events(predictor, year_2027_pst, year_2027_pst + year_seconds).size();
    benchmark::DoNotOptimize(events);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events));
}
BENCHMARK(BM_VeltideYearOfHighsAndLowsSeattle)->Unit(benchmark::kMillisecond);

// The yardstick: velmar's hourly report of the same year at Seattle, drawn into a screen
// that nothing shows, printed to /dev/null; 8760 values.
void BM_DialogueHourlyReportYearSeattle(benchmark::State& state) {
  const StationData station = seattle().station;
  for (auto _ : state) {
    // The report uses up its keys, so each iteration needs a fresh script: Y, Enter, then a space.
    // A further wait throws InputEnded instead of hanging.
    std::deque<Key> keys;
    for (char c : std::string("Y")) keys.push_back(Key{static_cast<uint8_t>(c), false});
    keys.push_back(Key{key_code::enter, false});
    keys.push_back(Key{' ', false});
    Console console;
    console.io.wait_key = [&keys]() -> Key {
      if (keys.empty()) throw InputEnded();
      const Key key = keys.front();
      keys.pop_front();
      return key;
    };
    console.io.poll_key = []() -> std::optional<Key> { return std::nullopt; };
    console.io.show = [](const Screen&, bool) {};
    Printer printer;
    printer.path = "/dev/null";
    Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
    CaseSettings& c = velmar.settings;
    // Julian days begin at noon, hence the .5 for midnight.
    c.start_date = {.parsed_day_number = 2461406.5,
                    .parsed_year = 2027,
                    .parsed_month = 1,
                    .parsed_day = 1,
                    .leap_flag = 0};
    c.end_day_number = c.start_date.parsed_day_number + 365;
    c.interval_hours = 24 * 365;
    // 2461406.5 + 182.5 = 2461589.0, the middle of the year.
    c.middle_day_number = (c.start_date.parsed_day_number + c.end_day_number) / 2;
    velmar.tables.today_text = "2026-12-25";
    velmar.station = station;
    // The order matters: the factors are computed from the elements, and the terms from the
    // factors.
    velmar.elements = compute_elements(c.start_date.parsed_day_number, c.middle_day_number);
    velmar.factors = compute_constituent_factors(velmar.elements);
    velmar.terms = station_prediction_terms(station, velmar.factors);
    report_hourly(velmar);
    printer_close(printer);
    benchmark::DoNotOptimize(console.screen.revision);
  }
  state.SetItemsProcessed(state.iterations() * 8760);
}
BENCHMARK(BM_DialogueHourlyReportYearSeattle)->Unit(benchmark::kMillisecond);

// The published method's evaluation: a year of one-minute values by each UTC year's factors
// at Anchorage (record 899, the station of xtide-data with the most constituents, 119) and
// at Seattle from the 37 of its data file (its facts' constituents left out), beside the
// month-by-month path of the 37 above.
void yearly_minute_values(benchmark::State& state, const FoundStation& station) {
  for (auto _ : state) {
    StationPredictor predictor = station_predictor(
        station, station.standard_offset_hours.value_or(0), PredictionMethod::yearly);
    double sum = 0;
    for (std::int64_t t = year_2027_pst; t < year_2027_pst + year_seconds; t += 60)
      sum += predicted_at(predictor, t).value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (year_seconds / 60));
}

void BM_YearlyYearOfMinuteValuesAnchorage119(benchmark::State& state) {
  const FoundStation anchorage = find_named_station("#899", std::nullopt);
  state.counters["constituents"] = static_cast<double>(anchorage.facts.constituents.size());
  yearly_minute_values(state, anchorage);
}
BENCHMARK(BM_YearlyYearOfMinuteValuesAnchorage119)->Unit(benchmark::kMillisecond);

void BM_YearlyYearOfMinuteValuesSeattle37(benchmark::State& state) {
  FoundStation station = seattle();
  station.facts.constituents.clear();
  yearly_minute_values(state, station);
}
BENCHMARK(BM_YearlyYearOfMinuteValuesSeattle37)->Unit(benchmark::kMillisecond);

}  // namespace
