// The signals that end a program (SIGINT, SIGTERM, SIGHUP): their handlers only note the
// signal, and the key waits and polls turn the note into an Interrupted exception.
#pragma once

// Installs the handlers, without SA_RESTART so that a blocking read returns EINTR, and
// ignores SIGPIPE so that writing to a closed pipe or printer is an error, not death.
void install_stop_signal_handlers();
// The signal that arrived since the handlers were installed, or 0.
int pending_stop_signal();
// Throws Interrupted when a stop signal has arrived.
void throw_if_stop_signal();
// Forgets a noted signal (tests only).
void clear_stop_signal();
