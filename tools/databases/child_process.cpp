/*
 * Starts a child by fork, with or without exec, and hands back an object that owns its pid and the
 * parent's ends of its pipes. read_output does the waiting: it polls output and errors together in
 * short slices and checks for a noted stop signal and the deadline between them. read_all_output
 * and wait are loops over it. An fd of -1 means closed or not used, and reaped_ means the pid has
 * been waited for. From then on the pid is neither signalled nor waited for again, since the
 * system may give the number to another process.
 */
#include "tools/databases/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/console.h"
#include "common/number_scanner.h"
#include "common/stop_signals.h"

extern char** environ;

namespace {

// Marks the descriptor closed as well, so a second call does nothing and the loops that test for
// fd >= 0 end.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child, right after fork: die with the parent (a parent that ended before the
// prctl is caught by its changed parent id), take the default signal actions and an open
// signal mask (exec keeps the mask, and the parent may hold the stop signals).
void tie_to_parent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  // exec would leave ignored signals ignored, and a fork_running child does not exec at all, so
  // the defaults are set here for both.
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGALRM})
    std::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// dup2 gives the copy no close-on-exec flag, so the standard descriptor survives exec while the
// O_CLOEXEC original goes away.
void put_on(int fd, int target) {
  if (fd != target) ::dup2(fd, target);
}

int open_null() { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }

void make_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

}  // namespace

std::chrono::milliseconds node_time_limit() {
  const char* named = std::getenv("VELMAR_NODE_SECONDS");
  if (named && *named) {
    // 2.5 gives 2500 ms. Zero, a negative number, 1e6 or more, or text that gives no number falls
    // through to the default.
    const auto seconds = scan_number(named, {});
    if (seconds && *seconds > 0 && *seconds < 1e6)
      return std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
  }
  return std::chrono::seconds(default_node_seconds);
}

ChildProcess ChildProcess::exec(const std::vector<std::string>& argv, bool with_input,
                                bool collect_errors) {
  int out[2], err[2] = {-1, -1}, in[2] = {-1, -1}, exec_error[2];
  make_pipe(out);
  if (collect_errors) make_pipe(err);
  if (with_input) make_pipe(in);
  make_pipe(exec_error);
  // Built before the fork, so that the child allocates nothing between fork and exec. The pointers
  // refer into args, and the null ends the list as execve requires.
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    tie_to_parent(parent);
    const int null = open_null();
    put_on(with_input ? in[0] : null, STDIN_FILENO);
    put_on(out[1], STDOUT_FILENO);
    put_on(collect_errors ? err[1] : null, STDERR_FILENO);
    ::execve(pointers[0], pointers.data(), environ);
    const int error = errno;
    (void)!::write(exec_error[1], &error, sizeof error);
    ::_exit(127);
  }
  // Saved now because the closes below may change errno. The parent must drop its copies of the
  // write ends: while one stays open here, reading that pipe never reaches its end.
  const int fork_error = errno;
  ::close(out[1]);
  if (err[1] >= 0) ::close(err[1]);
  if (in[0] >= 0) ::close(in[0]);
  ::close(exec_error[1]);
  // From here the object owns the descriptors, so its destructor closes them if this function
  // throws. With pid_ still -1 after a failed fork, it kills nothing.
  ChildProcess child;
  child.output_fd_ = out[0];
  child.error_fd_ = err[0];
  child.input_fd_ = in[1];
  if (pid < 0) {
    ::close(exec_error[0]);
    throw std::runtime_error(std::strerror(fork_error));
  }
  child.pid_ = pid;
  int error = 0;
  ssize_t got;
  // Waits for the outcome of exec. A successful exec closes the child's write end and the read
  // returns 0; a failed one sends the errno value, sizeof(int) bytes.
  do {
    got = ::read(exec_error[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(exec_error[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    child.reap();
    throw std::runtime_error(std::strerror(error));
  }
  return child;
}

// The body works on a copy of this program's memory, so only its status and what it writes to
// output_fd come back. It must flush its own buffers, because _exit runs no exit handlers and
// flushes no stdio streams.
ChildProcess ChildProcess::fork_running(const std::function<int(int output_fd)>& body) {
  int out[2];
  make_pipe(out);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    tie_to_parent(parent);
    // No core file and no words (libtcd's among them): the parent reports the outcome.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::prctl(PR_SET_DUMPABLE, 0);
    const int null = open_null();
    put_on(null, STDIN_FILENO);
    put_on(null, STDERR_FILENO);
    ::_exit(body(out[1]));
  }
  const int fork_error = errno;
  ::close(out[1]);
  ChildProcess child;
  child.output_fd_ = out[0];
  if (pid < 0) throw std::runtime_error(std::strerror(fork_error));
  child.pid_ = pid;
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      output_fd_(other.output_fd_),
      error_fd_(other.error_fd_),
      input_fd_(other.input_fd_),
      reaped_(other.reaped_),
      wait_status_(other.wait_status_),
      errors_(std::move(other.errors_)) {
  // Leaves the source owning nothing, so its destructor neither kills the child nor closes
  // descriptors now held here.
  other.pid_ = -1;
  other.output_fd_ = other.error_fd_ = other.input_fd_ = -1;
  other.reaped_ = true;
}

ChildProcess::~ChildProcess() {
  kill_now();
  close_fd(output_fd_);
  close_fd(error_fd_);
  close_fd(input_fd_);
}

// Blocks until the child ends. A failure other than EINTR also counts as reaped, since there is
// then nothing left to wait for.
void ChildProcess::reap() {
  if (pid_ <= 0 || reaped_) return;
  while (::waitpid(pid_, &wait_status_, 0) < 0) {
    if (errno != EINTR) break;
  }
  reaped_ = true;
}

void ChildProcess::kill_now() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  reap();
}

void ChildProcess::close_input() { close_fd(input_fd_); }

// Expects the descriptor to be non-blocking; otherwise the read after the last bytes would hang.
// Text past the 1 MiB limit is still read and dropped, so that the child does not stall on a full
// pipe.
void ChildProcess::drain_errors() {
  if (error_fd_ < 0) return;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(error_fd_, buffer, sizeof buffer);
    if (got > 0) {
      // Enough to show under --verbose; a reader that writes without end is not kept whole.
      if (errors_.size() < (1u << 20)) errors_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) close_fd(error_fd_);
    return;  // EAGAIN: nothing more now
  }
}

ChildProcess::Read ChildProcess::read_output(std::string& into, Clock::time_point deadline) {
  if (error_fd_ >= 0) ::fcntl(error_fd_, F_SETFL, ::fcntl(error_fd_, F_GETFL) | O_NONBLOCK);
  while (true) {
    if (const int signal_number = pending_stop_signal(); signal_number != 0) {
      kill_now();
      throw Interrupted(signal_number);
    }
    if (output_fd_ < 0) return Read::ended;
    // Rounded down to whole milliseconds, so 0.5 ms left already counts as timed out.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Read::timed_out;
    pollfd fds[2] = {{output_fd_, POLLIN, 0}, {error_fd_, POLLIN, 0}};
    // A short wait, so that a stop signal that arrives just before poll starts is seen soon.
    const int ready =
        ::poll(fds, error_fd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 200)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (error_fd_ >= 0 && fds[1].revents != 0) drain_errors();
    // Also the path of a slice that ran out with nothing to read: go round to check the signal and
    // the deadline again.
    if (fds[0].revents == 0) continue;
    char buffer[65536];
    const ssize_t got = ::read(output_fd_, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return Read::data;
    }
    if (got < 0 && errno == EINTR) continue;
    // End of output and a read error are treated alike.
    close_fd(output_fd_);
    // What it still writes on standard error before it ends.
    if (error_fd_ >= 0) ::fcntl(error_fd_, F_SETFL, ::fcntl(error_fd_, F_GETFL) & ~O_NONBLOCK);
    // Runs until drain_errors meets the end and closes the descriptor, or until the deadline. The
    // result is ended in both cases, because the output itself is complete.
    while (error_fd_ >= 0 && Clock::now() < deadline) {
      pollfd e{error_fd_, POLLIN, 0};
      const int r = ::poll(&e, 1, 200);
      if (r < 0 && errno != EINTR) break;
      if (const int signal_number = pending_stop_signal(); signal_number != 0) {
        kill_now();
        throw Interrupted(signal_number);
      }
      if (r > 0) {
        ::fcntl(error_fd_, F_SETFL, ::fcntl(error_fd_, F_GETFL) | O_NONBLOCK);
        drain_errors();
        if (error_fd_ >= 0) ::fcntl(error_fd_, F_SETFL, ::fcntl(error_fd_, F_GETFL) & ~O_NONBLOCK);
      }
    }
    return Read::ended;
  }
}

ChildProcess::Read ChildProcess::read_all_output(std::string& into, Clock::time_point deadline,
                                                 std::chrono::milliseconds slow_after,
                                                 const std::function<void()>& on_slow) {
  const Clock::time_point slow_at = Clock::now() + slow_after;
  // With no callback there is no slow mark to stop at, and just the deadline counts.
  bool told = !on_slow;
  while (true) {
    const Clock::time_point until = told ? deadline : std::min(deadline, slow_at);
    const Read read = read_output(into, until);
    if (read == Read::ended) return read;
    if (read == Read::timed_out) {
      // A timeout here may be merely the slow mark. With 30 s to the deadline and slow_after 1 s,
      // the first comes at 1 s, calls on_slow and reads on; the next, at 30 s, kills the child.
      if (!told && Clock::now() < deadline) {
        on_slow();
        told = true;
        continue;
      }
      kill_now();
      return read;
    }
  }
}

// Leaves the child's input open, so call close_input first for a child that reads to the end of
// its input, or it runs until the deadline.
int ChildProcess::wait(Clock::time_point deadline) {
  std::string rest;
  while (output_fd_ >= 0) {
    const Read read = read_output(rest, deadline);
    if (read == Read::timed_out) {
      kill_now();
      break;
    }
    rest.clear();
  }
  if (pid_ > 0 && !reaped_) {
    // Its output is closed; it ends soon, or is killed at the deadline.
    while (true) {
      if (const int signal_number = pending_stop_signal(); signal_number != 0) {
        kill_now();
        throw Interrupted(signal_number);
      }
      // Does not block, so the stop signal and the deadline are looked at about every 10 ms.
      const pid_t done = ::waitpid(pid_, &wait_status_, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        break;
      }
      if (done < 0 && errno != EINTR) {
        reaped_ = true;
        break;
      }
      if (Clock::now() >= deadline) {
        kill_now();
        break;
      }
      ::usleep(10000);
    }
  }
  // The raw waitpid status, to be taken apart with WIFEXITED and the like: exit code 3 is 768
  // here, and a child killed by SIGKILL gives 9.
  return wait_status_;
}
