// A reference station as the harmonic constants database holds it: name, position, time
// zone, units, datum and the constituents with their speeds, amplitudes and epochs.
#pragma once

#include <map>
#include <string>
#include <vector>

// Where a database station comes from, for the facts stored with it.
struct DatabaseProvenance {
  std::string database;       // the database's file name, e.g. "harmonics-dwf-20191229-free.tcd"
  std::string station_id;     // the publisher's id with its context, e.g. "NOS 9447130"
  std::string record_source;  // what the record says it was compiled from
  std::string restriction;    // its terms of use, e.g. "Public domain"
  // A source that names its stations by id rather than record number (the world tide
  // database): the station's id, its credit as the source words it, and for a subordinate
  // station its reference station's id. Empty for xtide-data's records.
  std::string id;
  std::string attribution;
  std::string reference_id;
  bool operator==(const DatabaseProvenance&) const = default;
};

// One constituent of a database station.
struct DatabaseConstituent {
  std::string name;               // the database's name ("M2", "LDA2", "2N2" ...)
  double speed_deg_per_hour = 0;  // the database's own speed
  double amplitude = 0;           // station units (feet, metres, knots or knots squared)
  double epoch_deg = 0;           // phase lag, referred to the meridian zone_offset_hours
  bool operator==(const DatabaseConstituent&) const = default;
};

struct DatabaseStation {
  int record_number = -1;
  std::string name_utf8;     // the database's name (stored there as ISO 8859-1), as UTF-8
  double latitude_deg = 0;   // north positive
  double longitude_deg = 0;  // east positive
  std::string time_zone;     // the system time zone name, e.g. ":America/Los_Angeles"
  // The meridian the epochs refer to, in hours east of Greenwich (0 for Greenwich epochs,
  // -8 for epochs of Pacific standard time).
  double zone_offset_hours = 0;
  std::string level_units;  // "feet", "meters", "knots" or "knots^2"
  double datum_offset = 0;  // mean level above the datum (tide) or permanent current, units
  std::string datum_name;   // e.g. "Mean Lower Low Water"
  // The source's own datums (a tide station of the world tide database): each one's level
  // above datum_name in level_units, by the source's name ("LAT", "HAT", "MSL" ...); empty
  // where the source gives none.
  std::map<std::string, double> datum_levels;
  // Directions of the maximum flood and ebb current in degrees true; 361 when not given.
  int flood_direction_deg = 361;
  int ebb_direction_deg = 361;
  std::vector<DatabaseConstituent> constituents;  // those with a non-zero amplitude
  // Put after the name in the station record when another station of the database has the
  // same name and position there (" #1234": the record number), so that no two stations
  // share a record; empty otherwise.
  std::string record_name_suffix;
  // The name the station list shows when it is not the (shortened) name_utf8: a world
  // station's list name (neaps_list_names); name_utf8 stays the full name of its facts.
  std::string list_name;
  DatabaseProvenance provenance;  // empty for a station not read from a database
  bool operator==(const DatabaseStation&) const = default;
};
