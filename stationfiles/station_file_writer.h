// A station data file written step by step, as velcon learns its values: line 1 (the
// azimuths) and line 2 (Z0 and the kind) as soon as they are typed, the rest once the
// constituents are known. The lines go to a temporary file that replaces the stored file
// of that name only when the writer is finished.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "stationfiles/station_file.h"

struct StationFileWriter {
  FileReplacement file;
  StationLayout layout = StationLayout::harmonic;
  int write_location = 0;  // the location of a failure while writing or finishing
};

// Creates the temporary file (a name that cannot be created fails here, at
// `create_location`, before any value is asked for).
StationFileWriter begin_station_file(std::string_view typed_name, StationLayout layout,
                                     int create_location, int write_location);
// Line 1.
void write_azimuths_line(StationFileWriter& writer, double flood_azimuth, double ebb_azimuth);
// Line 2.
void write_z0_kind_line(StationFileWriter& writer, double z0, double station_kind);
// Lines 3 to 41 (the 37 constituents, the station record, the units word), then the given
// fact lines (station_facts.h; each gets its CR LF) and the end marker, in one write.
void write_remaining_lines(StationFileWriter& writer, const StationConstants& station,
                           const std::vector<std::string>& fact_lines = {});
// The remaining lines, then the file replaces the stored one.
void finish_station_file(StationFileWriter& writer, const StationConstants& station);
