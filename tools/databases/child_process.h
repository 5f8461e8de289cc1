// A child process that reads a database for this program (node on the world database's
// reader, or a fork that reads a TCD file through libtcd), tied to it: it is killed when
// this program ends for any reason (PR_SET_PDEATHSIG, so also when this program is killed
// with SIGKILL), its reads are bounded by a deadline, and a stop signal noted meanwhile
// ends it at once and throws Interrupted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `argv` (argv[0] a path) with its standard output on a pipe, its standard error
  // collected (`collect_errors`) or discarded, and its standard input on a pipe
  // (`with_input`) or /dev/null. Throws std::runtime_error with the error's text when the
  // program cannot be started (not found, not executable).
  static ChildProcess exec(const std::vector<std::string>& argv, bool with_input,
                           bool collect_errors);
  // Forks a child that runs `body` with its standard output on the pipe (standard error
  // and input on /dev/null, no core dump) and ends with the status `body` returns; a fault
  // or an assertion in it ends only the child.
  static ChildProcess fork_running(const std::function<int(int output_fd)>& body);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills a child still running and waits for it.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  int input_fd() const { return input_fd_; }

  enum class Read { data, ended, timed_out };
  // Appends what the child writes to its standard output to `into`, waiting until some
  // arrives, the output ends or `deadline` passes. Collects its standard error meanwhile.
  // Throws Interrupted (after killing the child) when a stop signal has been noted.
  Read read_output(std::string& into, Clock::time_point deadline);
  // Reads the whole standard output; `on_slow` is called once when it has taken longer
  // than `slow_after`. Returns timed_out when the deadline passed (the child is killed).
  Read read_all_output(std::string& into, Clock::time_point deadline,
                       std::chrono::milliseconds slow_after = std::chrono::milliseconds(1000),
                       const std::function<void()>& on_slow = {});

  // Closes the child's standard input (it sees the end of its input).
  void close_input();
  // Kills the child (SIGKILL) when it still runs, and waits for it.
  void kill_now();
  // Waits for the child to end (reading and discarding any output it still writes, until
  // `deadline`, then killing it); its wait status. Throws Interrupted on a stop signal.
  int wait(Clock::time_point deadline);

  // What the child wrote to its standard error so far (collected with collect_errors).
  const std::string& error_text() const { return errors_; }

 private:
  ChildProcess() = default;
  void reap();
  void drain_errors();

  pid_t pid_ = -1;
  int output_fd_ = -1;
  int error_fd_ = -1;
  int input_fd_ = -1;
  bool reaped_ = false;
  int wait_status_ = 0;
  std::string errors_;
};

// The time limit of a node process: VELMAR_NODE_SECONDS (a positive number of seconds),
// else 30 s.
std::chrono::milliseconds node_time_limit();
inline constexpr int default_node_seconds = 30;
// The heap node is given (--max-old-space-size, MB): the world database's reader needs
// about 250 MB; a damaged file that makes it grow without end is stopped here.
inline constexpr int node_heap_megabytes = 768;
