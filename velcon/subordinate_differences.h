// The subordinate-station dialogue: a station published only as time and height (or current
// speed) differences from a stored reference station, asked for, derived and stored in
// layout D.
#pragma once

#include <optional>
#include <string>

#include "common/console.h"
#include "velcon/entry_case.h"

// The units word of line 41 of a station data file's contents, when the file has one.
std::optional<std::string> data_file_units_word(const std::string& contents);

// The dialogue after the H/D question when the data are differences: the station list,
// the reference file, the differences, then storing. Returns once the data file is in
// place; a failure without a recovery of its own propagates.
void enter_differences(Console& console, VelconRun& run, EntryCase& entry);
