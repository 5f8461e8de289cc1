// A station as a front end found it, ready to predict: its constants as its data file holds
// them (or would), its facts, the clock its epochs refer to, and, for a subordinate station
// with published differences, its reference station.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prediction/station_data.h"
#include "stationfiles/station_facts.h"

// A reference station whose extremes a subordinate station's are moved from.
struct ReferenceStation {
  StationData station;
  double standard_offset_hours = 0;
  std::string name;
  std::vector<FactConstituent> constituents;  // every one of its source, when known
};

struct FoundStation {
  StationData station;    // the constants as the data file holds them (or would)
  StationFacts facts;     // none for a file without them
  std::string name;       // the full name when known, else the record's
  std::string origin;     // "SEATTLE.TID", "harmonics-dwf-20191229-free.tcd #787"
  std::string source_id;  // for identifiers: the source's record, else the data file name
  // The hours east of the local standard time the constants refer to; nothing when the
  // file does not say (then it is taken as UTC+0 unless a zone is known).
  std::optional<double> standard_offset_hours;
  // A subordinate station with published differences and its reference station found.
  std::optional<ReferenceStation> reference;
  std::vector<std::string> notes;  // what the user should know about it
  // Which station a lookup took among several that answer the name, for one line on standard
  // error; empty when the name had one answer.
  std::string lookup_note;
};
