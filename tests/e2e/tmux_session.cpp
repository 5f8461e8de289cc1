// Detached tmux sessions driven by end-to-end tests.
#include "e2e/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {
constexpr std::chrono::milliseconds poll_interval{20};
constexpr const char* session = "e2e";

// Runs a program with `arguments`, standard input from /dev/null; its standard output, and
// its exit status in `status`.
std::string run_capturing(const std::vector<std::string>& arguments, int* status) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::FILE* null_in = std::freopen("/dev/null", "r", stdin);
    std::FILE* null_err = std::freopen("/dev/null", "w", stderr);
    (void)null_in;
    (void)null_err;
    unsetenv("TMUX");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

std::vector<std::string> split_rows(const std::string& text, bool trim) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (trim) line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

// A directory of its own for each session's configuration and status files. The pane's
// shell may still note a status after the session is ended (a program that outlived the
// test ends on the hang-up, and the shell then writes), so names are never reused: a
// status file left from an earlier session must never be read as this one's.
std::filesystem::path session_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmar-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
}  // namespace

std::filesystem::path built_program(std::string_view name) {
  return std::filesystem::path(VELMAR_BINARY_DIR) / name / name;
}

TmuxSession::TmuxSession(std::string socket, std::filesystem::path config,
                         std::filesystem::path status_file)
    : socket_(std::move(socket)),
      config_(std::move(config)),
      status_file_(std::move(status_file)),
      alive_(true) {}

TmuxSession::TmuxSession(TmuxSession&& other) noexcept
    : socket_(std::move(other.socket_)),
      config_(std::move(other.config_)),
      status_file_(std::move(other.status_file_)),
      alive_(other.alive_) {
  other.alive_ = false;
}

TmuxSession::~TmuxSession() {
  if (!alive_) return;
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(config_.parent_path(), ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments, int* status) {
  std::vector<std::string> command = {"tmux", "-u", "-L", socket_, "-f", config_.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_capturing(command, status);
}

TmuxSession TmuxSession::start(const std::vector<std::string>& command,
                               const TmuxOptions& options) {
  const std::filesystem::path directory = session_directory();
  // The server's socket is named after the directory, unique as long as it exists.
  std::string socket = directory.filename().string();
  std::filesystem::path config = directory / "tmux.conf";
  std::filesystem::path status_file = directory / "status";
  {
    // No status line (the pane is the whole window), the pane kept after its process ends
    // so that its last screen can be read.
    std::ofstream out(config);
    out << "set -g status off\n"
           "set -g remain-on-exit on\n"
           "set -g remain-on-exit-format ''\n"
           "set -g history-limit 100\n";
  }
  TmuxSession started(socket, config, status_file);
  std::vector<std::string> arguments = {"new-session", "-d",
                                        "-s",          session,
                                        "-x",          std::to_string(options.columns),
                                        "-y",          std::to_string(options.rows),
                                        "-c",          options.directory.string(),
                                        "env",         "LANG=C.UTF-8"};
  for (const auto& [name, value] : options.environment) arguments.push_back(name + "=" + value);
  // tmux does not always learn the exit status of a pane's process, so a shell runs the
  // command and notes its status in a file, and whether the terminal modes (stty) after
  // it are those from before it; then it stays, so that the terminal's state after the
  // command can be inspected. The shell traps the stop signals (rather than ignoring them,
  // which the command would inherit) so that it outlives a Ctrl-C.
  const std::string file = "'" + status_file.string();
  std::string wrapper =
      "trap : INT TERM HUP; before=$(stty -g 2>/dev/null); \"$@\"; status=$?; "
      "if [ \"$before\" = \"$(stty -g 2>/dev/null)\" ]; then echo 1; else echo 0; fi > " +
      file + ".modes'; echo $status > " + file + ".new'; mv " + file + ".new' " + file +
      "'; exec sleep 600";
  arguments.insert(arguments.end(), {"sh", "-c", wrapper, "sh"});
  arguments.insert(arguments.end(), command.begin(), command.end());
  int status = 0;
  started.tmux(arguments, &status);
  if (status != 0) throw std::runtime_error("tmux new-session failed");
  return started;
}

TmuxSession TmuxSession::start_program(const std::vector<std::string>& argv, TmuxOptions options) {
  return start(argv, options);
}

TmuxSession TmuxSession::start_shell(const std::string& script, TmuxOptions options) {
  return start({"sh", "-c", script}, options);
}

void TmuxSession::send_text(std::string_view text) {
  // "--" ends the options, so that a text such as "-101.3" is typed rather than read as one.
  tmux({"send-keys", "-t", session, "-l", "--", std::string(text)});
}

void TmuxSession::send_keys(const std::vector<std::string>& key_names) {
  std::vector<std::string> arguments = {"send-keys", "-t", session};
  arguments.insert(arguments.end(), key_names.begin(), key_names.end());
  tmux(arguments);
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", session, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

TmuxSession::Rows TmuxSession::rows() {
  return split_rows(tmux({"capture-pane", "-p", "-t", session}), true);
}

TmuxSession::Rows TmuxSession::rows_with_attributes() {
  return split_rows(tmux({"capture-pane", "-p", "-e", "-t", session}), false);
}

namespace {
// Applies the parameters of one SGR sequence ("ESC [ ... m") to the current colours.
void apply_sgr(const std::vector<int>& parameters, CellColour& colour) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    int p = parameters[i];
    if (p == 0) {
      colour = CellColour{};
    } else if (p == 1) {
      colour.bold = true;
    } else if (p == 22) {
      colour.bold = false;
    } else if (p >= 30 && p <= 37) {
      colour.foreground = p - 30;
    } else if (p == 39) {
      colour.foreground = -1;
    } else if (p >= 40 && p <= 47) {
      colour.background = p - 40;
    } else if (p == 49) {
      colour.background = -1;
    } else if (p >= 90 && p <= 97) {
      colour.foreground = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      colour.background = p - 100 + 8;
    } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      (p == 38 ? colour.foreground : colour.background) = parameters[i + 2];
      i += 2;
    }
  }
}
}  // namespace

std::vector<std::vector<CellColour>> TmuxSession::cell_colours() {
  std::string text = tmux({"capture-pane", "-p", "-e", "-N", "-t", session});
  std::vector<std::vector<CellColour>> rows(1);
  CellColour current;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      rows.emplace_back();
      ++i;
    } else if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> parameters;
        std::string field;
        for (std::size_t j = i + 2; j <= end; ++j) {
          if (text[j] == ';' || text[j] == 'm') {
            parameters.push_back(field.empty() ? 0 : std::stoi(field));
            field.clear();
          } else {
            field += text[j];
          }
        }
        apply_sgr(parameters, current);
      }
      i = end + 1;
    } else {
      // One character: a UTF-8 lead byte and its continuation bytes.
      rows.back().push_back(current);
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string TmuxSession::dump() {
  std::string text;
  int number = 0;
  for (const std::string& row : rows()) {
    ++number;
    text += (number < 10 ? " " : "") + std::to_string(number) + "|" + row + "\n";
  }
  return text;
}

bool TmuxSession::wait_for(const std::function<bool(const Rows&)>& condition,
                           std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition(rows())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_for(
      [text](const Rows& rows) {
        for (const std::string& row : rows) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

std::optional<int> TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    std::ifstream in(status_file_);
    int status = -1;
    if (in >> status) return status;
    // The shell itself was ended before it could note the status.
    if (pane_format("#{pane_dead}") == "1") return -1;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(poll_interval);
  }
}

bool TmuxSession::terminal_modes_restored() {
  std::ifstream in(status_file_.string() + ".modes");
  int same = 0;
  return (in >> same) && same == 1;
}

int TmuxSession::program_pid(std::chrono::milliseconds timeout) {
  // The command is the one child of the shell that is the pane's process.
  int shell = pane_pid();
  std::string children_file =
      "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    std::ifstream in(children_file);
    int child = 0;
    if (in >> child) return child;
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(poll_interval);
  }
}

int TmuxSession::pane_pid() { return std::stoi(pane_format("#{pane_pid}")); }

std::string TmuxSession::pane_format(std::string_view format) {
  std::string value = tmux({"display-message", "-p", "-t", session, std::string(format)});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}
