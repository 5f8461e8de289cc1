// Cost of the four velmar reports over a 1365-day case (the longest a case can be), each
// drawn into an in-memory screen that nothing shows and printed to /dev/null, and of a
// whole headless velmar run that prints all four.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_scratch.h"
#include "velmar/reports/report_extremes.h"
#include "velmar/reports/report_given_times.h"
#include "velmar/reports/report_hourly.h"
#include "velmar/reports/report_plot.h"
#include "velmar/velmar_driver.h"

namespace {

constexpr int case_days = 1365;  // 32760 hours, the most a 16-bit interval holds

// Keys for the benchmark: typed answers, then nothing pending while a report runs.
struct BenchKeys {
  std::deque<Key> keys;
  void line(std::string_view text) {
    for (char c : text) keys.push_back(Key{static_cast<uint8_t>(c), false});
    keys.push_back(Key{key_code::enter, false});
  }
  void key() { keys.push_back(Key{' ', false}); }
};

Console bench_console(BenchKeys& keys) {
  Console console;
  console.io.wait_key = [&keys]() -> Key {
    if (keys.keys.empty()) throw InputEnded();
    const Key key = keys.keys.front();
    keys.keys.pop_front();
    return key;
  };
  console.io.poll_key = []() -> std::optional<Key> { return std::nullopt; };
  console.io.show = [](const Screen&, bool) {};
  return console;
}

// A tide station of eight constituents, 1990/01/01 for 1365 days.
void set_up_case(Velmar& velmar) {
  CaseSettings& c = velmar.settings;
  c.start_date = {.parsed_day_number = 2447892.5,
                  .parsed_year = 1990,
                  .parsed_month = 1,
                  .parsed_day = 1,
                  .leap_flag = 0};
  c.end_day_number = c.start_date.parsed_day_number + case_days;
  c.interval_hours = 24 * case_days;
  c.middle_day_number = (c.start_date.parsed_day_number + c.end_day_number) / 2;
  velmar.tables.today_text = "2024-07-04";
  velmar.elements = compute_elements(c.start_date.parsed_day_number, c.middle_day_number);
  velmar.factors = compute_constituent_factors(velmar.elements);
  std::array<double, constituent_count> amplitude{}, epoch{};
  const double h[] = {1.1, 0.4, 0.25, 0.5, 0.02, 0.3, 0.01, 0.005};
  for (int k = 0; k < 8; ++k) {
    amplitude[k] = h[k];
    epoch[k] = 40.0 * k + 15;
  }
  velmar.station.z0 = 1.5;
  velmar.station.station_title = "BENCH HARBOUR";
  velmar.terms = compute_prediction_terms(velmar.factors, amplitude, epoch, 1.5, false);
}

template <class Script>
void run_report(benchmark::State& state, void (*report)(Velmar&), Script script) {
  for (auto _ : state) {
    BenchKeys keys;
    script(keys);
    Console console = bench_console(keys);
    Printer printer;
    printer.path = "/dev/null";
    Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
    set_up_case(velmar);
    report(velmar);
    printer_close(printer);
    benchmark::DoNotOptimize(console.screen.revision);
  }
}

void BM_ReportExtremes1365Days(benchmark::State& state) {
  run_report(state, report_extremes, [](BenchKeys& k) {
    k.line("Y");
    k.key();
  });
}
BENCHMARK(BM_ReportExtremes1365Days)->Unit(benchmark::kMillisecond);

void BM_ReportHourly1365Days(benchmark::State& state) {
  run_report(state, report_hourly, [](BenchKeys& k) {
    k.line("Y");
    k.key();
  });
}
BENCHMARK(BM_ReportHourly1365Days)->Unit(benchmark::kMillisecond);

void BM_ReportPlot1365DaysHourlySteps(benchmark::State& state) {
  run_report(state, report_plot, [](BenchKeys& k) {
    k.line("Y");
    k.line("1");
    k.key();
  });
}
BENCHMARK(BM_ReportPlot1365DaysHourlySteps)->Unit(benchmark::kMillisecond);

// A thousand typed times spread over the case.
void BM_ReportGivenTimes1000Answers(benchmark::State& state) {
  run_report(state, report_given_times, [](BenchKeys& k) {
    k.line("Y");
    for (int i = 0; i < 1000; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "1991/%02d/%02d/%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                    i % 60);
      k.line(text);
    }
    k.line("Q");
  });
}
BENCHMARK(BM_ReportGivenTimes1000Answers)->Unit(benchmark::kMillisecond);

// A station list and a station data file in the layout velcon writes: azimuths, z0 and
// kind, 37 amplitude and minus-epoch lines, the station record and the units word.
void write_station_files(const std::filesystem::path& dir) {
  std::string record = "\"BENCH HARBOUR";
  record.resize(41, '-');
  record +=
      " 21\xF8"
      "18.4'N 157\xF8"
      "52.0'W--(BENCH.TID   )\"";
  std::ofstream(dir / "STALIST.T&C", std::ios::binary) << record << "\r\n\x1A";
  std::string data = "   0.0       0.0    \r\n 1.500       0.0\r\n";
  const char* lines[] = {" 1.100     -40.0", " 0.400     -80.0", " 0.250    -120.0",
                         " 0.500    -160.0", " 0.020    -200.0", " 0.300    -240.0"};
  for (const char* line : lines) data += std::string(line) + "\r\n";
  for (int k = 7; k <= 37; ++k) data += " 0.000       0.0\r\n";
  data += record + "\r\nENGLISH\r\n\x1A";
  std::ofstream(dir / "BENCH.TID", std::ios::binary) << data;
}

// The whole program, headless: start-up and notice screens, the station, 1990/01/01 to
// 1993/09/26 (1365 days), all four reports printed, a hundred typed times, no other case.
void BM_WholeRunAllFourReports1365Days(benchmark::State& state) {
  const BenchScratchDirectory scratch;
  if (!scratch.made()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::filesystem::path& dir = scratch.path();
  write_station_files(dir);
  scratch.enter();
  for (auto _ : state) {
    BenchKeys k;
    k.key();  // start-up screen
    k.key();  // notice screen
    k.line("BENCH.TID");
    k.line("1990/01/01");
    k.line("1993/09/26");
    k.line("N");  // astronomical factors
    k.line("Y");  // highs and lows
    k.line("Y");
    k.key();
    k.line("Y");  // hourly heights
    k.line("Y");
    k.key();
    k.line("Y");  // plot
    k.line("Y");
    k.line("1");
    k.key();
    k.line("Y");  // given times
    k.line("Y");
    for (int i = 0; i < 100; ++i) k.line("1991/06/15/12:30");
    k.line("Q");
    k.line("N");  // another case
    Console console = bench_console(k);
    Printer printer;
    printer.path = "/dev/null";
    const ProgramOutcome outcome = run_velmar(console, printer, CivilDate{2024, 7, 4});
    printer_close(printer);
    if (outcome.status != exit_status::normal || !k.keys.empty()) {
      const std::string message = "the run did not end normally: " + outcome.diagnostic + " (" +
                                  std::to_string(k.keys.size()) + " keys left)";
      state.SkipWithError(message.c_str());
      break;
    }
  }
}
BENCHMARK(BM_WholeRunAllFourReports1365Days)->Unit(benchmark::kMillisecond);

}  // namespace
