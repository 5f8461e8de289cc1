// The station record's name and position made from a database station, and the data file
// name made from its name.
#pragma once

#include <string>
#include <string_view>

#include "tools/databases/database_station.h"

// The station name for positions 2 to 41 of the station record, in CP437: as in the
// database when it fits 40 characters; otherwise state, province and country names and
// common words are abbreviated ("California" CA, "Island" I. ..., then "miles" mi., "North"
// N. ...) one kind after another until it fits, and what is still too long is cut at 40. Characters
// CP437 lacks become "?", and a quotation mark (which would end the record early when read back)
// becomes an apostrophe. Not padded.
// `width`: fewer characters than 40, to leave room for a mark after the name.
std::string record_station_name(std::string_view name_utf8, std::size_t width = 40);
// The position in the record template's form " __°__._'N ___°__._'W" (21 CP437
// characters, degree sign 0xF8), rounded to a tenth of a minute, S and E where the
// hemisphere is south or east.
std::string record_position(double latitude_deg, double longitude_deg);
// Positions 2 to 62 of the record: the name (the station's list_name when it has one) padded
// with blanks to 40, then the position.
// With a record_name_suffix, the name is cut to leave room for it and the suffix follows.
std::string record_name_and_position(const DatabaseStation& station);

// A data file name of at most 8 characters made from the station name: the letters and
// digits before the first comma or parenthesis, in capitals ("Seattle, Puget Sound" gives
// SEATTLE, "San Francisco, ..." SANFRANC); "STATION" when there are none.
std::string file_name_base(std::string_view name_utf8);
// The n-th candidate (n >= 1) for a unique name: the base itself, then the base cut short
// enough to end in n (SEATTLE2, SANFRAN2, ..., SANFRA10).
std::string file_name_candidate(std::string_view base, int n);
