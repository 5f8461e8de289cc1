// Fuzz target: the station facts reader on arbitrary bytes. It never throws; the facts it
// reads, written after a station's 41 lines, read back the same, and leave the station's
// constants as they were.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "stationfiles/station_facts.h"

namespace {

bool same(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  const StationFacts facts = read_station_facts(contents);
  StationConstants station;
  station.station_record = "\"FUZZ\"";
  station.units_text = "METRIC";
  const std::string file =
      station_file_contents_with_facts(station, StationLayout::harmonic, facts);
  const StationFacts back = read_station_facts(file);
  FUZZ_REQUIRE(station_fact_lines(back) == station_fact_lines(facts), file);
  FUZZ_REQUIRE(same(back.latitude_deg, facts.latitude_deg), file);
  FUZZ_REQUIRE(same(back.standard_offset_hours, facts.standard_offset_hours), file);
  FUZZ_REQUIRE(parse_station_file(file, 0).station_record == station.station_record, file);
  FUZZ_REQUIRE(escaped_fact_value(facts.name).find_first_of("\r\n\x1A") == std::string::npos,
               facts.name);
  return 0;
}
