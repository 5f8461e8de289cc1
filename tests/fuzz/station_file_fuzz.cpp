// Fuzz target: the station data file reader on arbitrary bytes. A file either reads as a
// station or fails with code 62; a station that was read is written again in both layouts,
// and what the writer makes the reader must take back with the same values (to within the
// rounding of each field's template).
#include <cmath>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "fuzz_check.h"
#include "stationfiles/station_file.h"

namespace {

constexpr int location = 121;

std::string number_pair(double want, double got) {
  return "want " + std::to_string(want) + " got " + std::to_string(got);
}

// A value written with `decimals` places and read back: the rounding error of the
// template, plus the 15 significant digits the number output keeps.
void require_close(double want, double got, double half_unit) {
  const double tolerance = half_unit * (1 + 1e-9) + std::fabs(want) * 1e-14;
  FUZZ_REQUIRE(std::fabs(want - got) <= tolerance, number_pair(want, got));
}

void require_text_item_clean(const std::string& text) {
  FUZZ_REQUIRE(text.find_first_of("\r\n\x1A") == std::string::npos, text);
}

void check_round_trip(const StationConstants& read, StationLayout layout) {
  const std::string written = station_file_contents(read, layout);
  StationConstants back;
  try {
    back = parse_station_file(written, location);
  } catch (const Failure& failure) {
    fuzz_property_failed("the reader takes back what the writer wrote", written);
  }
  const bool harmonic = layout == StationLayout::harmonic;
  if (harmonic) {
    require_close(read.flood_azimuth, back.flood_azimuth, 0.05);
    require_close(read.ebb_azimuth, back.ebb_azimuth, 0.05);
    require_close(read.station_kind, back.station_kind, 0.05);
  } else {
    require_close(read.flood_azimuth, back.flood_azimuth, 0);
    require_close(read.ebb_azimuth, back.ebb_azimuth, 0);
    require_close(read.station_kind, back.station_kind, 0.5);
  }
  require_close(read.z0, back.z0, 0.0005);
  for (int k = 0; k < constituent_count; ++k) {
    require_close(read.amplitude[k], back.amplitude[k], 0.0005);
    require_close(read.minus_epoch[k], back.minus_epoch[k], 0.05);
  }
  FUZZ_REQUIRE(back.station_record == read.station_record,
               read.station_record + " | " + back.station_record);
  FUZZ_REQUIRE(back.units_text == read.units_text, read.units_text + " | " + back.units_text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  StationConstants station;
  try {
    station = parse_station_file(contents, location);
  } catch (const Failure& failure) {
    FUZZ_REQUIRE(failure.code == failure_code::input_past_end, std::to_string(failure.code));
    FUZZ_REQUIRE(failure.location == location, std::to_string(failure.location));
    return 0;
  }
  for (double value :
       {station.flood_azimuth, station.ebb_azimuth, station.z0, station.station_kind}) {
    FUZZ_REQUIRE(std::isfinite(value), std::to_string(value));
  }
  for (int k = 0; k < constituent_count; ++k) {
    FUZZ_REQUIRE(std::isfinite(station.amplitude[k]) && std::isfinite(station.minus_epoch[k]),
                 std::to_string(k));
  }
  // The record is kept with its quotation marks. (A record written without its opening
  // mark is read as a plain item and may hold one inside; such a hand-made file is shown as
  // it stands and never written back.)
  const std::string& record = station.station_record;
  FUZZ_REQUIRE(record.size() >= 2 && record.front() == '"' && record.back() == '"', record);
  require_text_item_clean(record);
  require_text_item_clean(station.units_text);

  // The writers only ever write a record without a quotation mark inside and a units word
  // ("METRIC" or "ENGLISH"); hand-made files with other texts are read but never written
  // back, so the round trip is checked for the texts a writer can hold.
  const std::string inside = record.substr(1, record.size() - 2);
  const std::string& units = station.units_text;
  const bool writable_texts = inside.find('"') == std::string::npos && !units.empty() &&
                              units.front() != '"' && units.find(',') == std::string::npos &&
                              units.find_first_of(" \t") != 0 &&
                              units.find_last_of(" \t") != units.size() - 1;
  if (writable_texts) {
    check_round_trip(station, StationLayout::harmonic);
    check_round_trip(station, StationLayout::derived);
  }
  return 0;
}
