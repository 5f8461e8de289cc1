/*
 * A handler stores the signal number in one shared flag; ordinary code polls it and throws from
 * there, outside the handler. Holding the signals back only delays the note.
 */
#include "common/stop_signals.h"

#include <signal.h>

#include <csignal>

#include "common/console.h"

namespace {
volatile std::sig_atomic_t noted_signal = 0;

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void note_stop_signal(int signal_number) {
  // The first signal wins: it decides the exit status.
  if (noted_signal == 0) noted_signal = signal_number;
}
}  // namespace

void install_stop_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read() returns EINTR
  for (int signal_number : stop_signals) sigaction(signal_number, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int pending_stop_signal() { return noted_signal; }

// The note is not cleared here, so each later call throws again until clear_stop_signal() runs.
void throw_if_stop_signal() {
  if (int signal_number = noted_signal; signal_number != 0) throw Interrupted(signal_number);
}

void clear_stop_signal() { noted_signal = 0; }

StopSignalsHeld::StopSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : stop_signals) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &saved_);
}

// Restores the saved mask instead of unblocking, so an inner hold leaves the signals blocked for
// the outer one.
StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
