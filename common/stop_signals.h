// The signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT): their handlers only
// note the signal, and the key waits and polls turn the note into an Interrupted exception,
// so that the program ends through its normal way out (status 128 + the signal, temporary
// files removed, the terminal restored) and never with a core dump.
#pragma once

#include <signal.h>

// Installs the handlers, without SA_RESTART so that a blocking read returns EINTR, and
// ignores SIGPIPE so that writing to a closed pipe or printer is an error, not death.
void install_stop_signal_handlers();
// The signal that arrived since the handlers were installed, or 0.
int pending_stop_signal();
// Throws Interrupted when a stop signal has arrived.
void throw_if_stop_signal();
// Forgets a noted signal (tests only).
void clear_stop_signal();

// Holds the stop signals back while it lives (they are delivered, and noted, when it
// ends): for the steps that must not be cut apart, such as creating a temporary file and
// putting it under the exit guard.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t saved_;  // the signal mask before
};
