// A station data file: 41 lines (azimuths; Z0 and kind; 37 amplitude and minus-epoch
// pairs; the station record; the units word), in layout H (typed harmonic constants) or
// layout D (derived station), read back by one liberal reader.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "harmonic/constituent_table.h"

// The fields of a station data file, as stored.
struct StationConstants {
  double flood_azimuth = 0;  // degrees
  double ebb_azimuth = 0;    // degrees
  double z0 = 0;             // mean level (tide) or permanent current, station units
  double station_kind = 0;   // 0 tide, 1 current, 2 hydraulic current
  std::array<double, constituent_count> amplitude{};    // station units, constituent order
  std::array<double, constituent_count> minus_epoch{};  // degrees, epoch with sign reversed
  std::string station_record;                           // line 40, quotation marks included
  std::string units_text;                               // line 41, "METRIC" or "ENGLISH"
};

enum class StationLayout { harmonic /* layout H */, derived /* layout D */ };

// The lines of a data file without line ends (CP437).
std::string station_line_azimuths(double flood_azimuth, double ebb_azimuth, StationLayout layout);
std::string station_line_z0_kind(double z0, double station_kind, StationLayout layout);
std::string station_line_constituent(double amplitude, double minus_epoch, StationLayout layout);
std::vector<std::string> station_file_lines(const StationConstants& station, StationLayout layout);
// The whole file: the lines with CR LF, then one 0x1A.
std::string station_file_contents(const StationConstants& station, StationLayout layout);
// Its part after line 2: lines 3 to 41 with CR LF, then the 0x1A.
std::string station_file_rest(const StationConstants& station, StationLayout layout);

// Writes a whole station data file through a temporary file renamed over the target (the
// step-by-step writer of station_file_writer.h writes the same bytes).
void write_station_file(std::string_view typed_name, const StationConstants& station,
                        StationLayout layout, int location);

// Reading: items in sequence (numbers separated by blanks, commas or line ends; texts
// quoted or plain; "%" overflow form read as a number; reading stops at the first 0x1A).
// A numeric item that is not a number is failure 62 like a missing one (see
// station_items.h).
enum class LoadOutcome { loaded, cannot_open, too_short };
struct LoadedStation {
  LoadOutcome outcome = LoadOutcome::cannot_open;
  StationConstants station;  // filled when loaded
};
inline constexpr std::size_t minimum_station_file_bytes = 144;

// velmar's load: cannot_open for codes 52/53, too_short below 144 bytes, else all 80
// items; a file that ends early throws Failure 62 at `location`; other failures throw.
LoadedStation load_station_file(std::string_view typed_name, int location);
// The same on contents already read (for tests and fuzzing); throws Failure 62 when the
// items run out.
StationConstants parse_station_file(const std::string& contents, int location);
// Where the 80 items of `contents` end: the offset just past the units word (what follows
// it is the file's rest, such as its facts, before the 0x1A). Throws as parse_station_file.
std::size_t station_items_end(const std::string& contents, int location);
// The text of a data file as far as a reader may need it: its first 64 KiB, cut back to
// the last line end within them when the file goes on beyond them. Fails as
// read_whole_file does.
std::string read_station_file_text(std::string_view typed_name, int location);
// velcon's reference read: lines 1..39 only (the two azimuths, Z0, kind, 37 pairs).
// Throws Failure 53/52 when it cannot be opened, 62 when it ends early.
StationConstants read_reference_station(std::string_view typed_name, int location);
