// A harmonic constants database read through once in a child process: libtcd stops a
// program with an assertion (or worse) on a damaged record, and such a stop must end only
// the child, so that the program can say what is wrong. The child sends back the station
// list it read, which the database's index keeps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/databases/harmonic_database.h"

enum class DatabaseVerdict {
  readable,  // every record was read
  not_tcd,   // it cannot be opened as a TCD database
  damaged,   // reading it stopped the reader, never ended, or it is not the file installed
};

struct DatabaseCheck {
  DatabaseVerdict verdict = DatabaseVerdict::damaged;
  std::vector<StationSummary> stations;  // as database_stations() lists them, when readable
};

// How long the child may take before the database counts as one that reading never ends.
inline constexpr int database_check_seconds = 60;

// Opens `path` in a child process and reads every station record as the programs read it;
// the child's own output and any core dump are suppressed. `on_slow` is called once when
// the check takes longer than a second. Throws Interrupted (the child killed) when a stop
// signal arrives meanwhile.
DatabaseCheck check_harmonic_database(const std::string& path,
                                      const std::function<void()>& on_slow = {});

// The lines the child sends: one per station, then "E count" (exposed for tests).
std::string summary_lines(const std::vector<StationSummary>& stations);
// Nothing when the lines are not whole.
std::optional<std::vector<StationSummary>> parse_summary_lines(const std::string& text);
