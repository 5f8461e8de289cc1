// Headless runs of a built program.
#include "e2e/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Runs argv with `input` on standard input; standard output is collected, or goes to
// `output_fd` when that is not -1.
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& input,
                       const std::filesystem::path& directory, int output_fd) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(output_fd >= 0 ? output_fd : out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The originals must go once they are duplicated: a copy of in[1] left open in the child would
    // keep its own standard input from ever reaching end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    // execv searches no PATH, and a relative argv[0] is resolved after the chdir, so against
    // `directory`. It returns only on failure, which the caller then sees as status 127.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent gives up the child's ends; while it held out[1] or err[1], the reads below would
  // never return 0 and the loop would not end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (output_fd >= 0) {
    // Nothing comes through `out`: its write end was never the child's standard output.
    close(out[0]);
  }
  // Input, output and error are served together so that no pipe fills up and stalls.
  signal(SIGPIPE, SIG_IGN);
  // POLLOUT promises room for some bytes, not for the whole input; a blocking write could wait on
  // a child that is itself waiting for its output to be read.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ProgramRun run;
  std::size_t written = 0;
  int to_child = in[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  bool out_open = output_fd < 0, err_open = true;
  char buffer[4096];
  while (out_open || err_open) {
    // poll skips negative descriptors and clears their revents, so a finished stream keeps its
    // slot and the indexes stay fixed.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A write may be partial: if 65536 of 100000 bytes go in, the next round offers the
      // remaining 34464.
      ssize_t put = write(to_child, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        (i == 0 ? out_open : err_open) = false;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  // A child can close both outputs with input still unsent; closing here gives it end of file
  // before the wait.
  if (to_child >= 0) close(to_child);
  int wait_status = 0;
  rusage usage{};
  wait4(child, &wait_status, 0, &usage);
  // Exit status 3 stays 3; death by SIGKILL (9) gives 137.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace

ProgramRun run_program_headless(const std::vector<std::string>& argv, const std::string& input,
                                const std::filesystem::path& directory) {
  return run_program(argv, input, directory, -1);
}

ProgramRun run_program_with_output(const std::vector<std::string>& argv, int output_fd,
                                   const std::string& input,
                                   const std::filesystem::path& directory) {
  return run_program(argv, input, directory, output_fd);
}

std::vector<std::string> output_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // An unterminated last line still counts, while a final "\n" adds no empty one: "a\n\nb\n"
    // gives "a", "", "b".
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
