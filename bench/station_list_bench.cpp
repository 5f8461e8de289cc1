// Cost of a long station list: reading 100,000 records of STALIST.T&C, and velmar's list
// screen, which reads the file and prints every record (the screen scrolls for each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_scratch.h"
#include "stationfiles/station_list.h"
#include "velmar/station_choice.h"
#include "velmar/velmar_state.h"

namespace {

constexpr int record_count = 100000;

// 100,000 records of 79 bytes, CR LF after each, the 0x1A marker at the end.
std::string long_list() {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(record_count) * 81 + 1);
  for (int i = 1; i <= record_count; ++i) {
    char record[96];
    std::snprintf(record, sizeof record,
                  "\"STATION %06d-------------------------- 21\xF8"
                  "18.4'N 157\xF8"
                  "52.0'W--(S%06d.TID )\"\r\n",
                  i, i);
    bytes += record;
  }
  return bytes + "\x1A";
}

void BM_ParseStationList100000Records(benchmark::State& state) {
  const std::string bytes = long_list();
  for (auto _ : state) {
    const std::vector<std::string> titles = parse_station_list(bytes);
    benchmark::DoNotOptimize(titles.data());
    if (titles.size() != record_count) state.SkipWithError("wrong record count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseStationList100000Records)->Unit(benchmark::kMillisecond);

void BM_ShowStationList100000Records(benchmark::State& state) {
  const BenchScratchDirectory scratch;
  if (!scratch.made()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / station_list_name, std::ios::binary) << long_list();
  scratch.enter();
  for (auto _ : state) {
    Console console;
    Printer printer;
    Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
    velmar.tables.today_text = "2024-07-04";
    show_station_list(velmar);
    benchmark::DoNotOptimize(console.screen.revision);
  }
}
BENCHMARK(BM_ShowStationList100000Records)->Unit(benchmark::kMillisecond);

}  // namespace
