// What every way out of a program must undo, kept where a signal handler can reach it: the
// terminal's modes and screen, and a temporary file not yet renamed over its target. The
// normal ways out (a return, an exception, a stop signal turned into Interrupted) undo
// them through their owners (the terminal front, FileReplacement); the signals that end
// a program at once (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) undo them here, with
// async-signal-safe calls only, before the program dies of the signal.
#pragma once

#include <termios.h>

#include <string_view>

// Installs the stop-signal handlers (see stop_signals.h) and the handlers of the signals
// that end a program at once.
void install_exit_guard();

// The terminal to restore: the descriptor its modes are set on and the modes it had before
// the program changed them, the descriptor the screen is drawn on and the bytes that put
// its screen back (leave the alternate screen, show the cursor, plain attributes). At most
// 255 bytes are kept.
void guard_terminal(int modes_fd, const termios& saved_modes, int output_fd,
                    std::string_view reset_sequence);
// The terminal was restored the normal way: nothing left to do for it.
void release_terminal();

// The temporary file that a way out removes (one at a time: a program writes one station
// file at a time). The path is copied; at most 4095 bytes.
void guard_temporary_file(const char* path);
// The file was renamed or removed the normal way: no longer guarded (when it was).
void release_temporary_file(const char* path);

// Restores the guarded terminal and removes the guarded temporary file; async-signal-safe.
void undo_at_exit();
