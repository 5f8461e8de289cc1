// The facts of a stored station beyond its constants (its zone, exact position, datum, its
// source's other datums, source and, for a subordinate station, its published
// differences), kept in its data file as "KEY value" lines after line 41 and before the
// 0x1A end marker.
//
// velmar reads a data file's 80 items and velcon its first 78 numbers; both stop before
// these lines, so a file with facts reads in the programs exactly as one without. The lines
// are plain ASCII: a byte outside the printable range, and the backslash, are written as
// "\xHH" ("\x5C" for the backslash), so that any UTF-8 name or text survives. The reader
// is tolerant: an unknown key, a value it cannot read or a line that is no fact is passed
// over (a later line of the same key wins), and a file without facts has none.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stationfiles/station_file.h"

// A subordinate station's differences from its reference station, as published: its high
// water (maximum flood) comes `high_time_minutes` after the reference's, its low water
// (maximum ebb) `low_time_minutes` after; its heights (speeds) are the reference's times the
// ratio plus the difference. Times are elapsed minutes between instants (both stations on
// one clock); differences in the subordinate station's stored units.
struct PublishedDifferences {
  double high_time_minutes = 0;
  double low_time_minutes = 0;
  double high_ratio = 1;
  double low_ratio = 1;
  double high_difference = 0;
  double low_difference = 0;
  // Current stations: minutes after the reference's slack before flood (before ebb) that
  // the subordinate's flood (ebb) begins; nothing when not published.
  std::optional<double> flood_begins_minutes;
  std::optional<double> ebb_begins_minutes;
  std::string reference_id;    // the reference station's record or id in the same source
  std::string reference_name;  // UTF-8
};

// One harmonic constant of the whole set the station's source gives: the constituent's name
// as the source spells it, its amplitude in the station's stored units and its Greenwich
// phase lag G in degrees (epochs referred to UTC, not to the station's clock).
struct FactConstituent {
  std::string name;
  double amplitude = 0;
  double phase_deg = 0;
};

struct StationFacts {
  std::string name;  // the station's full name, UTF-8 (the record holds at most 40 characters)
  std::string zone;  // IANA time zone name, e.g. "America/Los_Angeles"; empty when unknown
  std::optional<double> latitude_deg;   // north positive
  std::optional<double> longitude_deg;  // east positive
  // Hours east of Greenwich of the local standard time the stored epochs refer to.
  std::optional<double> standard_offset_hours;
  std::string datum;  // the name of the datum heights are above, e.g. "Mean Lower Low Water"
  // The source's own datums for the station, by the source's names ("LAT", "HAT", "MSL",
  // "MLLW" ...): each one's level above `datum`, in the station's stored units (so that the
  // stored datum itself is 0 and MSL is Z0). Written as name=value words, a name holding
  // no blank and no '='; empty when the source gives none.
  std::map<std::string, double> datums;
  std::string source;                               // the database or data set it came from
  std::string source_id;                            // its record number or id there
  std::string licence;                              // the terms its data are under
  std::string attribution;                          // the credit its source asks for
  std::optional<PublishedDifferences> differences;  // subordinate stations only
  // Every constituent the source gives, beside the 37 of the layout (which stay for velmar
  // and velcon); empty for a file without them.
  std::vector<FactConstituent> constituents;
};

// The keys, one a line, in the order the writer writes them.
namespace fact_key {
inline constexpr const char* name = "NAME";
inline constexpr const char* zone = "ZONE";
inline constexpr const char* position = "POSITION";                // latitude longitude, degrees
inline constexpr const char* standard_offset = "STANDARD_OFFSET";  // hours east
inline constexpr const char* datum = "DATUM";
inline constexpr const char* datums = "DATUMS";  // NAME=level ..., station units above DATUM
inline constexpr const char* source = "SOURCE";
inline constexpr const char* source_id = "SOURCE_ID";
inline constexpr const char* licence = "LICENCE";
inline constexpr const char* attribution = "ATTRIBUTION";
inline constexpr const char* reference_id = "REFERENCE_ID";
inline constexpr const char* reference_name = "REFERENCE_NAME";
inline constexpr const char* time_differences = "TIME_DIFFERENCES";      // high low, minutes
inline constexpr const char* height_ratios = "HEIGHT_RATIOS";            // high low
inline constexpr const char* height_differences = "HEIGHT_DIFFERENCES";  // high low, units
inline constexpr const char* slack_differences = "SLACK_DIFFERENCES";  // flood ebb, minutes or "-"
// Every constituent of the source on one line, read whole (a repeated key keeps only its
// last line): "NAME:AMPLITUDE:PHASE" words separated by blanks, the amplitude in stored
// units and the Greenwich phase lag in degrees, each to 7 significant digits; a name holds
// no blank and no colon. A line with a word that is not such a triple is passed over whole,
// so that a station never predicts from part of its set.
inline constexpr const char* constituents = "CONSTITUENTS";
}  // namespace fact_key

// The facts of a station derived from a reference whose data file holds `reference` (and
// is named `reference_file_name`): the clock of the reference's epochs, which the derived
// constants keep (its ZONE and STANDARD_OFFSET), and SOURCE "derived from" the reference's
// file. Nothing else of the reference's facts describes the derived station (its name,
// position, datums and source are the reference's own). Empty, so that the derived file
// holds no facts at all, when the reference knows no clock.
StationFacts derived_station_facts(const StationFacts& reference,
                                   const std::string& reference_file_name);

// The fact lines (without line ends) of `facts`; an empty field is not written. A station
// with differences gets all their lines.
std::vector<std::string> station_fact_lines(const StationFacts& facts);
// The whole data file: lines 1 to 41 and the fact lines, each with CR LF, then one 0x1A.
std::string station_file_contents_with_facts(const StationConstants& station, StationLayout layout,
                                             const StationFacts& facts);

// The facts of a data file's text (as read_station_file_text gives it): what follows its
// 80 items up to the 0x1A marker, read line by line. A file whose items end early has no
// facts. Never throws.
StationFacts read_station_facts(const std::string& contents);

// A value as a fact line holds it: printable ASCII, "\xHH" for every other byte and for the
// backslash; and back (an escape that is not two hex digits is kept as it stands).
std::string escaped_fact_value(const std::string& value);
std::string unescaped_fact_value(const std::string& value);
