/*
 * Builds the file in order through one FileReplacement carried by the writer: begin, azimuths, Z0
 * and kind, then the rest and the commit, with layout and failure location fixed at the start.
 */
#include "stationfiles/station_file_writer.h"

#include <string>

#include "common/text_file_end.h"

StationFileWriter begin_station_file(std::string_view typed_name, StationLayout layout,
                                     int create_location, int write_location) {
  StationFileWriter writer;
  writer.file = begin_replacement(typed_name, create_location);
  writer.layout = layout;
  writer.write_location = write_location;
  return writer;
}

void write_azimuths_line(StationFileWriter& writer, double flood_azimuth, double ebb_azimuth) {
  replacement_write(writer.file,
                    station_line_azimuths(flood_azimuth, ebb_azimuth, writer.layout) + "\r\n",
                    writer.write_location);
}

void write_z0_kind_line(StationFileWriter& writer, double z0, double station_kind) {
  replacement_write(writer.file, station_line_z0_kind(z0, station_kind, writer.layout) + "\r\n",
                    writer.write_location);
}

void write_remaining_lines(StationFileWriter& writer, const StationConstants& station,
                           const std::vector<std::string>& fact_lines) {
  std::string rest = station_file_rest(station, writer.layout);
  if (!fact_lines.empty()) {
    rest.pop_back();  // the end marker, written again after the facts
    for (const std::string& line : fact_lines) rest += line + "\r\n";
    rest += end_of_file_marker;
  }
  replacement_write(writer.file, rest, writer.write_location);
}

void finish_station_file(StationFileWriter& writer, const StationConstants& station) {
  write_remaining_lines(writer, station);
  commit_replacement(writer.file, writer.write_location);
}
