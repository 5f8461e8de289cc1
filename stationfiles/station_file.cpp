#include "stationfiles/station_file.h"

#include <cmath>
#include <cstdlib>

#include "common/failure.h"
#include "common/number_format.h"
#include "common/print_zone.h"
#include "stationfiles/station_items.h"

namespace {

// Free format items separated by a comma: the second starts at the next 14-column zone,
// at least one column after the first.
std::string in_zones(const std::string& first, const std::string& second) {
  const int second_column = zone_start_after(static_cast<int>(first.size()) + 1);
  std::string line = first;
  line.resize(static_cast<std::size_t>(second_column - 1), ' ');
  return line + second;
}

}  // namespace

// A value too wide for its template is written in the "%" form rather than refused: the
// reader takes it back as the number, and refusing it would lose a derived station whose
// minus-epoch passes -999.9 (a fast constituent moved by a large time difference).
std::string station_line_azimuths(double flood_azimuth, double ebb_azimuth, StationLayout layout) {
  if (layout == StationLayout::harmonic)
    return format_using(flood_azimuth, "####.#    ") + format_using(ebb_azimuth, "####.#    ");
  return in_zones(format_free(flood_azimuth), format_free(ebb_azimuth));
}

std::string station_line_z0_kind(double z0, double station_kind, StationLayout layout) {
  if (layout == StationLayout::harmonic)
    return format_using(z0, "##.###    ") + format_using(station_kind, "####.#");
  return format_using(z0, "##.###   ") + format_using(station_kind, "#");
}

std::string station_line_constituent(double amplitude, double minus_epoch, StationLayout layout) {
  if (layout == StationLayout::harmonic)
    return format_using(amplitude, "##.###    ") + format_using(minus_epoch, "####.#");
  return format_using(amplitude, "##.###   ") + format_using(minus_epoch, "####.#");
}

std::vector<std::string> station_file_lines(const StationConstants& station, StationLayout layout) {
  std::vector<std::string> lines;
  lines.reserve(2 + constituent_count + 2);
  lines.push_back(station_line_azimuths(station.flood_azimuth, station.ebb_azimuth, layout));
  lines.push_back(station_line_z0_kind(station.z0, station.station_kind, layout));
  for (int k = 0; k < constituent_count; ++k)
    lines.push_back(station_line_constituent(station.amplitude[k], station.minus_epoch[k], layout));
  lines.push_back(station.station_record);
  lines.push_back(station.units_text);
  return lines;
}

namespace {

// Lines `first` (counted from 0) to the last, each with CR LF, then the end marker.
std::string joined_lines_from(const StationConstants& station, StationLayout layout,
                              std::size_t first) {
  const std::vector<std::string> lines = station_file_lines(station, layout);
  std::string contents;
  for (std::size_t n = first; n < lines.size(); ++n) contents += lines[n] + "\r\n";
  contents += end_of_file_marker;
  return contents;
}

}  // namespace

std::string station_file_contents(const StationConstants& station, StationLayout layout) {
  return joined_lines_from(station, layout, 0);
}

std::string station_file_rest(const StationConstants& station, StationLayout layout) {
  return joined_lines_from(station, layout, 2);
}

void write_station_file(std::string_view typed_name, const StationConstants& station,
                        StationLayout layout, int location) {
  FileReplacement file = begin_replacement(typed_name, location);
  replacement_write(file, station_file_contents(station, layout), location);
  commit_replacement(file, location);
}

namespace {

// Lines 1 to 39: the 78 numbers, minus-epochs kept as stored.
void read_numbers(ItemReader& items, StationConstants& station, int location) {
  station.flood_azimuth = read_number_item(items, location);
  station.ebb_azimuth = read_number_item(items, location);
  station.z0 = read_number_item(items, location);
  station.station_kind = read_number_item(items, location);
  for (int k = 0; k < constituent_count; ++k) {
    station.amplitude[k] = read_number_item(items, location);
    station.minus_epoch[k] = read_number_item(items, location);
  }
}

}  // namespace

namespace {

// All 80 items; `items` is left just past the units word.
StationConstants read_all_items(ItemReader& items, int location) {
  StationConstants station;
  read_numbers(items, station, location);
  // The record is read back without its quotation marks; it is kept with them, as the
  // list stores it, so that its title is the 77 characters between them.
  station.station_record = "\"" + read_text_item(items, location) + "\"";
  station.units_text = read_text_item(items, location);
  return station;
}

}  // namespace

StationConstants parse_station_file(const std::string& contents, int location) {
  ItemReader items{contents};
  return read_all_items(items, location);
}

std::size_t station_items_end(const std::string& contents, int location) {
  ItemReader items{contents};
  read_all_items(items, location);
  return items.position;
}

namespace {

// A data file is read only as far as its items can go: 41 lines of at most 81 bytes in
// either layout, with room to spare for hand-edited files (blank lines, LF-only ends,
// filler). A file whose items do not end within this many bytes cannot supply them.
constexpr std::size_t station_file_read_limit = 64 * 1024;

// The first bytes of a data file, cut back to their last line end when the file goes on
// beyond them, so that no item is taken from a part of its line.
FilePrefix read_station_file_prefix(std::string_view typed_name, int location) {
  FilePrefix prefix = read_file_prefix(typed_name, station_file_read_limit, location);
  const bool cut = prefix.bytes.size() < prefix.file_bytes;
  if (cut && prefix.bytes.find(end_of_file_marker) == std::string::npos) {
    const std::size_t line_end = prefix.bytes.find_last_of("\r\n");
    prefix.bytes.resize(line_end == std::string::npos ? 0 : line_end + 1);
  }
  return prefix;
}

}  // namespace

std::string read_station_file_text(std::string_view typed_name, int location) {
  return read_station_file_prefix(typed_name, location).bytes;
}

LoadedStation load_station_file(std::string_view typed_name, int location) {
  LoadedStation loaded;
  FilePrefix prefix;
  try {
    prefix = read_station_file_prefix(typed_name, location);
  } catch (const Failure& failure) {
    if (is_missing_file_failure(failure)) {
      loaded.outcome = LoadOutcome::cannot_open;
      return loaded;
    }
    throw;
  }
  // The length test counts every byte of the file, filler after the marker included.
  if (prefix.file_bytes < minimum_station_file_bytes) {
    loaded.outcome = LoadOutcome::too_short;
    return loaded;
  }
  loaded.station = parse_station_file(prefix.bytes, location);
  loaded.outcome = LoadOutcome::loaded;
  return loaded;
}

StationConstants read_reference_station(std::string_view typed_name, int location) {
  const FilePrefix prefix = read_station_file_prefix(typed_name, location);
  ItemReader items{prefix.bytes};
  StationConstants station;
  read_numbers(items, station, location);
  return station;
}
