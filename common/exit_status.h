// The exit statuses of every program of the system (velmar, velcon, velimport, veltide,
// velprint, velfit): the one table they share. Each program's --help and manual page name
// the ones it uses (a test compares the two).
#pragma once

namespace exit_status {
inline constexpr int normal = 0;
inline constexpr int failure_report = 1;  // a failure reported on the screen or standard error
inline constexpr int usage = 2;           // usage error or terminal too small
inline constexpr int input_ended = 3;     // headless input ended before the dialogue did
// The status after a stop signal (SIGINT, SIGTERM, SIGHUP): 128 + the signal's number.
constexpr int stopped_by_signal(int signal_number) { return 128 + signal_number; }
}  // namespace exit_status
