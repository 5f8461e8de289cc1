#include "common/exit_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/standard_descriptors.h"
#include "common/stop_signals.h"

namespace {

// Written by the program before a signal can need them, read by the handlers. Each is
// filled first and then marked valid, so that a handler never sees half of one.
struct GuardedTerminal {
  int modes_fd = -1;
  int output_fd = -1;
  termios modes{};
  char reset[256] = {};
  std::size_t reset_bytes = 0;
};
GuardedTerminal guarded_terminal;
volatile sig_atomic_t terminal_valid = 0;

char guarded_temp_path[4096] = {};
volatile sig_atomic_t temp_valid = 0;

constexpr int ending_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

extern "C" void undo_and_die(int signal_number) {
  undo_at_exit();
  // SA_RESETHAND has put the default action back: the signal raised again kills the
  // program as soon as this handler returns (a fault re-raises itself by returning too).
  ::raise(signal_number);
}

}  // namespace

void install_exit_guard() {
  // A program that installs the guard is about to open files: none may become its
  // standard output or error.
  open_standard_descriptors();
  install_stop_signal_handlers();
  struct sigaction action {};
  action.sa_handler = undo_and_die;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal_number : ending_signals) sigaction(signal_number, &action, nullptr);
}

void guard_terminal(int modes_fd, const termios& saved_modes, int output_fd,
                    std::string_view reset_sequence) {
  terminal_valid = 0;
  guarded_terminal.modes_fd = modes_fd;
  guarded_terminal.output_fd = output_fd;
  guarded_terminal.modes = saved_modes;
  guarded_terminal.reset_bytes = std::min(reset_sequence.size(), sizeof guarded_terminal.reset - 1);
  std::memcpy(guarded_terminal.reset, reset_sequence.data(), guarded_terminal.reset_bytes);
  terminal_valid = 1;
}

void release_terminal() { terminal_valid = 0; }

void guard_temporary_file(const char* path) {
  temp_valid = 0;
  const std::size_t length = std::min(std::strlen(path), sizeof guarded_temp_path - 1);
  std::memcpy(guarded_temp_path, path, length);
  guarded_temp_path[length] = '\0';
  temp_valid = 1;
}

void release_temporary_file(const char* path) {
  if (temp_valid && std::strcmp(path, guarded_temp_path) == 0) temp_valid = 0;
}

void undo_at_exit() {
  if (terminal_valid) {
    terminal_valid = 0;
    const GuardedTerminal& t = guarded_terminal;
    std::size_t done = 0;
    while (done < t.reset_bytes) {
      const ssize_t n = ::write(t.output_fd, t.reset + done, t.reset_bytes - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::tcsetattr(t.modes_fd, TCSANOW, &t.modes);
  }
  if (temp_valid) {
    temp_valid = 0;
    ::unlink(guarded_temp_path);
  }
}
