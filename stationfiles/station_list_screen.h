// The station list as the programs show it: one row per stored station, or the message that
// the list is missing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

inline constexpr std::string_view station_list_missing_message = "STALIST.T&C FILE MISSING";

// The station prompts' answers to a name that names no data file (velmar's "DATA FILE NAME"
// and velcon's reference station), below the answer.
inline constexpr std::string_view file_not_found_message = "FILE NOT FOUND - RETYPE";
// Added to file_not_found_message when there is no station list at all, so that a new user
// learns where stations come from.
inline constexpr std::string_view no_station_list_hint =
    " (STATIONS ARE STORED BY velcon OR velimport)";
// Above the rows of the tide and the current file that a name without extension gives.
inline constexpr std::string_view both_data_files_message =
    "A TIDE AND A CURRENT FILE HAVE THAT NAME - TYPE IT WITH ITS EXTENSION:";
// Above the listed stations whose names hold the answer.
inline constexpr std::string_view listed_names_message =
    "STATIONS WITH THAT IN THEIR NAMES - TYPE THE DATA FILE NAME:";

// Prints a heading on the cursor's row (blanked first: it may hold an earlier answer's
// message) and the rows below it, each from column 1 of its own row, the screen
// scrolling as it does for the list; the cursor ends at column 1 of the row below them.
void show_station_rows(Console& console, std::string_view heading,
                       const std::vector<std::string>& rows);

// Reads STALIST.T&C and prints each record's read-back value from column 1 of its own row,
// as it is read, or station_list_missing_message on one row when the list cannot be opened
// (codes 52, 53). Any other failure throws Failure at `location`, after the records read
// before it. True when the list was found.
bool show_station_list_rows(Console& console, int location);
