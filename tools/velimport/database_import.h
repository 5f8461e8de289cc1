// The steps of an import from xtide-data's database: the database opened once it has been
// checked, then every named station resolved before any file is touched and imported in
// turn, each with its report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/databases/harmonic_database.h"
#include "tools/velimport/velimport_options.h"

// Opens `named` (nothing: the installed database) after its check through its index: its
// stations as the index lists them; nothing, with the reason on standard error, when there
// is none or it is damaged or not a database.
std::optional<std::vector<StationSummary>> open_checked_database(
    const std::optional<std::string>& named);

// Imports options.wanted from the open database, whose stations are `stations`, into the current
// directory; returns the exit status. One unknown or ambiguous name changes nothing.
int import_stations(const VelimportOptions& options, const std::vector<StationSummary>& stations);
