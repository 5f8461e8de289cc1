// The station list as the programs show it: one row per stored station, or the message that
// the list is missing.
#pragma once

#include <string_view>

#include "common/console.h"

inline constexpr std::string_view station_list_missing_message = "STALIST.T&C FILE MISSING";

// Reads STALIST.T&C and prints each record's read-back value from column 1 of its own row,
// as it is read, or station_list_missing_message on one row when the list cannot be opened
// (codes 52, 53). Any other failure throws Failure at `location`, after the records read
// before it. True when the list was found.
bool show_station_list_rows(Console& console, int location);
