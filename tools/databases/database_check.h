// A harmonic constants database read through once in a child process before velimport
// reads it: libtcd stops a program with an assertion (or worse) on a damaged record, and
// such a stop must end only the child, so that velimport can say what is wrong.
#pragma once

#include <string>

enum class DatabaseCheck {
  readable,  // every record was read
  not_tcd,   // it cannot be opened as a TCD database
  damaged,   // reading it stopped the reader (an assertion, a fault) or never ended
};

// Opens `path` in a child process and reads every station record as velimport reads it;
// the child's own output and any core dump are suppressed.
DatabaseCheck check_harmonic_database(const std::string& path);
