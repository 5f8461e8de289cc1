// The credit a stored station's source asks to be shown with its predictions: where its
// constants come from, the attribution its source words, and the terms they are under,
// read from the station's facts.
#pragma once

#include <optional>
#include <string>

#include "stationfiles/station_facts.h"

struct StationCredit {
  std::string source;       // the database and the record: "harmonics-dwf-20191229-free.tcd #74"
  std::string attribution;  // as the source words it; empty when it words none
  std::string licence;      // the terms: "Public domain", "cc-by-nc-4.0, not for commercial use"
  bool not_for_commercial_use = false;  // the terms forbid commercial use
};

// Nothing when the facts name no source, attribution or licence (a station typed in velcon):
// such a station's source asks for nothing.
std::optional<StationCredit> station_credit(const StationFacts& facts);

// The credit in one line: the attribution (else the source), then the terms, and "not for
// commercial use" where the terms forbid it and do not already say so in those words:
// "Harmonic constants: NOS 8443970 (CO-OPS Metadata API), from
// harmonics-dwf-20191229-free.tcd; Public domain".
std::string credit_line(const StationCredit& credit);
