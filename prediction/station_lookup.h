// What a station answer that names no data file may mean: the one data file of that name
// with its extension left off, both a tide and a current file of that name, or the listed
// stations whose names hold it. velmar's and velcon's station prompts and veltide's station
// argument all look names up here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prediction/station_ranking.h"

// One record of the station list, as the lookup found it (CP437 text).
struct ListedStation {
  std::string title;      // the record's read-back value, the row the list shows
  std::string name;       // record positions 2 to 41, trailing blanks removed
  std::string file_name;  // record positions 66 to 77, trailing blanks removed
};

enum class StationAnswer {
  no_match,      // no data file of that name with either extension, and no listed name holds it
  one_file,      // exactly one of NAME.TID and NAME.CUR exists, or one listed name answers
  both_files,    // both exist
  listed_names,  // several listed station names answer it
};

struct StationLookup {
  StationAnswer outcome = StationAnswer::no_match;
  // one_file: that file; both_files: the tide file, then the current file. Each is the name
  // as the directory holds it (CP437), which is what a reader opens.
  std::vector<std::string> file_names;
  // listed_names: the matching records, best first (rank_candidates's order); one_file by a
  // listed name: that one record. both_files: the records that list either file, in list
  // order (none when neither is listed).
  std::vector<ListedStation> listed;
  // False when the station list cannot be opened; known for no_match and listed_names.
  bool list_found = true;
};

// Looks up an answer that names no data file of the current directory:
// - an answer without an extension (no ".") takes NAME.TID or NAME.CUR, matched without
//   regard to case as every reader matches names, when exactly one of them exists, and
//   gives both when both exist;
// - otherwise the names of the listed stations (record positions 2 to 41) are ranked by
//   rank_candidates (exact, beginning with the words, holding them; without regard to case
//   and accents; a .CUR file's station as a current); exactly one that answers gives its
//   file as one_file, several give listed_names.
// The list is read at `location`; a failure other than a list that cannot be opened throws
// Failure.
StationLookup look_up_station(std::string_view answer_cp437, int location);

// The rows the station prompts show for a lookup, as the list shows its records: for
// listed_names each matching record; for both_files the record of each file, or the file
// name alone in the list's file-name column when no record lists it. None otherwise.
std::vector<std::string> shown_station_rows(const StationLookup& lookup);

// A listed station as the ranking takes it: its name as UTF-8, a current when its data
// file is a .CUR.
StationCandidate listed_candidate(const ListedStation& station);

// Whether a listed station's name holds `part`, without regard to case (ASCII letters, as
// file names are matched); a blank part is held by no name.
bool name_holds(std::string_view name_cp437, std::string_view part_cp437);
