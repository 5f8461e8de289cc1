// The three standard descriptors held open before a program opens anything, so that no file
// it opens (a station list, a database, a temporary file) can take the number of a closed
// standard input, output or error and receive what was meant for it.
#pragma once

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed: opened for reading in
// every case, so that a read of a closed standard input meets its end at once and a write
// to a closed standard output or error fails (EBADF), as an ordinary write error. Called
// first thing by every program; calling it again changes nothing.
void open_standard_descriptors();
