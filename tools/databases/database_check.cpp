#include "tools/databases/database_check.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tools/databases/harmonic_database.h"

namespace {

// How long the child may take before the database counts as one that reading never ends.
constexpr unsigned reading_limit_seconds = 60;

constexpr int child_not_tcd = 3;

[[noreturn]] void read_in_child(const std::string& path) {
  // No core file and no words from libtcd: the parent reports the outcome.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::prctl(PR_SET_DUMPABLE, 0);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  // The default actions: a fault or an assertion ends the child at once.
  for (int signal_number : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGALRM})
    std::signal(signal_number, SIG_DFL);
  ::alarm(reading_limit_seconds);
  if (!open_harmonic_database(path)) ::_exit(child_not_tcd);
  for (const StationSummary& station : database_stations()) {
    if (station.subordinate) {
      read_database_subordinate(station.record_number);
    } else {
      read_database_station(station.record_number);
    }
  }
  ::_exit(0);
}

}  // namespace

DatabaseCheck check_harmonic_database(const std::string& path) {
  const pid_t child = ::fork();
  if (child < 0) return DatabaseCheck::readable;  // no child: read it as before
  if (child == 0) read_in_child(path);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return DatabaseCheck::readable;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return DatabaseCheck::readable;
  if (WIFEXITED(status) && WEXITSTATUS(status) == child_not_tcd) return DatabaseCheck::not_tcd;
  return DatabaseCheck::damaged;
}
