// Benchmarks of printing into the screen model, in characters per second.
#include <benchmark/benchmark.h>

#include <string>

#include "common/screen.h"

namespace {

// Report-like output: five 9-character items in print zones, then a line end, so that
// every row scrolls the screen.
void BM_ScreenPrintReportRows(benchmark::State& state) {
  Screen screen;
  const std::string item = "  123.456";
  int64_t characters = 0;
  for (auto _ : state) {
    for (int k = 0; k < 5; ++k) {
      screen_print(screen, item);
      screen_next_zone(screen);
      characters += static_cast<int64_t>(item.size());
    }
    screen_newline(screen);
    benchmark::DoNotOptimize(screen.revision);
  }
  state.SetItemsProcessed(characters);
  state.SetLabel("items = characters");
}
BENCHMARK(BM_ScreenPrintReportRows);

// Echo-like output: one character at a time, wrapping at column 80.
void BM_ScreenPutChar(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen_put_char(screen, 'x');
    benchmark::DoNotOptimize(screen.column);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenPutChar);

}  // namespace
