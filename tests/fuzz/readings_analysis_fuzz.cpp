// Fuzz target: the readings reader and the analysis on arbitrary bytes. The reader either
// refuses the text with its error or gives readings in strictly increasing time; the
// analysis of those either refuses them with its error or gives finite constants, largest
// amplitude first, with every phase in [0, 360).
#include <cmath>
#include <cstdint>
#include <string>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;  // a few hundred rows: the analysis stays quick
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadingRecord record;
  try {
    ReadingsOptions options;
    options.zone = size % 2 ? "UTC" : "";
    record = read_readings_csv(text, options);
  } catch (const ReadingsError&) {
    return 0;
  }
  FUZZ_REQUIRE(!record.readings.empty(), text);
  for (std::size_t i = 1; i < record.readings.size(); ++i)
    FUZZ_REQUIRE(record.readings[i].utc_seconds > record.readings[i - 1].utc_seconds, text);
  static const ConstituentSource source = station_file_constituents();
  try {
    const AnalysisResult result = analyse_readings(record, source, {});
    FUZZ_REQUIRE(std::isfinite(result.mean), text);
    for (std::size_t i = 0; i < result.constituents.size(); ++i) {
      const FittedConstituent& c = result.constituents[i];
      FUZZ_REQUIRE(std::isfinite(c.amplitude) && c.amplitude >= 0, text);
      FUZZ_REQUIRE(c.phase_degrees >= 0 && c.phase_degrees < 360, text);
      if (i > 0) FUZZ_REQUIRE(c.amplitude <= result.constituents[i - 1].amplitude, text);
    }
  } catch (const AnalysisError&) {
  }
  return 0;
}
