// The station choice at the start of every velmar case: the station list screen, the
// "DATA FILE NAME = " dialogue and the loading of the named station data file into
// StationData.
#pragma once

#include <string>
#include <string_view>

#include "velmar/velmar_state.h"

// The title line, the list heading, one row per stored station and an empty row; or
// "STALIST.T&C FILE MISSING" when the list cannot be opened. The cursor ends at column 1
// of the row for the prompt.
void show_station_list(Velmar& velmar);

// Asks for data file names until a station is loaded; restarts from the list after a file
// that is too short (or unusable). Returns with velmar.station filled and the cursor at
// column 1 of the row below the file-name answer.
void choose_station(Velmar& velmar);

// The messages of the station choice, at row R+1 below the answer (file_not_found_message,
// shared with velcon's reference prompt, is in stationfiles/station_list_screen.h).
inline constexpr std::string_view file_too_short_message =
    "NOT ENOUGH DATA IN FILE - HIT ANY KEY TO CONTINUE";
inline constexpr std::string_view bad_station_kind_message =
    "STATION TYPE IN FILE IS NOT VALID - HIT ANY KEY TO CONTINUE";
