// Benchmarks of printing into the screen model, in characters per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/kept_rows.h"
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

// Keeping the rows that scroll off: 64 rows of a plot (frame, grid lines and marks at
// varying columns) and 64 rows of highs and lows (varying digits), in turn, so that the
// rows differ as a report's do.
void BM_KeepReportRows(benchmark::State& state) {
  auto row_of = [](const std::string& text) {
    ScreenRow row;
    row.fill(ScreenCell{});
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i)
      row[i].ch = static_cast<uint8_t>(text[i]);
    return row;
  };
  std::vector<ScreenRow> rows;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int i = 0; i < 64; ++i) {
    std::string plot = "        \xB3" + std::string(70, i % 3 == 0 ? '\xC4' : ' ') + "\xB3";
    plot[8 + 18] = '\xB3';
    plot[10 + next(68)] = '_';
    plot[10 + next(68)] = '\\';
    rows.push_back(row_of(plot));
    std::string extremes = "1993/09/04";
    for (int k = 0; k < 4; ++k) {
      extremes += "     " + std::to_string(10 + next(14)) + ":" + std::to_string(10 + next(50));
      extremes += std::string(2 + next(2), ' ') + std::to_string(next(12)) + "." + std::to_string(next(10));
    }
    rows.push_back(row_of(extremes));
  }
  KeptRows kept;
  std::size_t index = 0;
  for (auto _ : state) {
    keep_row(kept, rows[index]);
    index = (index + 1) % rows.size();
    benchmark::DoNotOptimize(kept.count);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = rows");
}
BENCHMARK(BM_KeepReportRows);

}  // namespace
