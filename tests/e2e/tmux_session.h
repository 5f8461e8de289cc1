// A program running in a detached tmux session of a given size, for end-to-end tests: keys
// are sent to it, its pane is read back as rows, and its exit status is taken when it ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::filesystem::path directory = std::filesystem::current_path();
  // Set for the program (LANG=C.UTF-8 is always set first).
  std::vector<std::pair<std::string, std::string>> environment;
};

// The colours of one cell as a terminal shows them: ANSI colour numbers 0..15 (8..15 the
// bright ones, so bright yellow is 11), -1 for the terminal's default.
struct CellColour {
  int foreground = -1;
  int background = -1;
  bool bold = false;
};

// The path of a built program, e.g. built_program("velmar") is <build>/velmar/velmar.
std::filesystem::path built_program(std::string_view name);

class TmuxSession {
 public:
  using Rows = std::vector<std::string>;

  // Runs a program (argv[0] a path) in the pane, started from `options.directory`.
  static TmuxSession start_program(const std::vector<std::string>& argv, TmuxOptions options = {});
  // Runs a shell script (sh -c) in the pane.
  static TmuxSession start_shell(const std::string& script, TmuxOptions options = {});

  TmuxSession(TmuxSession&& other) noexcept;
  TmuxSession& operator=(TmuxSession&&) = delete;
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  ~TmuxSession();  // ends the session and its tmux server

  // Types text as it stands (each character one key).
  void send_text(std::string_view text);
  // Sends tmux key names: "Enter", "C-c", "Escape", "Left", "F1" ...
  void send_keys(const std::vector<std::string>& key_names);

  // Resizes the window (and so the pane) to columns x rows.
  void resize(int columns, int rows);

  // The pane's rows (as many as the pane is high), UTF-8, trailing blanks removed.
  Rows rows();
  // The pane's rows with the colour and attribute escape sequences tmux records.
  Rows rows_with_attributes();
  // The colours of every cell of the pane, read from the escape sequences tmux records:
  // [row][column], both from 0.
  std::vector<std::vector<CellColour>> cell_colours();
  // The rows numbered for failure messages.
  std::string dump();

  // Waits until the pane shows `text` somewhere (true) or `timeout` passes (false).
  bool wait_for_text(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `condition` holds for the rows.
  bool wait_for(const std::function<bool(const Rows&)>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the command to end; its exit status (128 + signal when a signal killed it),
  // -1 when it could not be learnt, or nothing on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // After wait_exit: whether the terminal modes (as stty shows them) after the command are
  // those from before it, that is, the command restored the terminal.
  bool terminal_modes_restored();

  // The process id of the command (to send it signals), -1 if it cannot be found.
  int program_pid(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // The process id of the pane's process (a shell that runs the command).
  int pane_pid();
  // A tmux format of the pane, e.g. "#{alternate_on}" or "#{cursor_flag}".
  std::string pane_format(std::string_view format);

 private:
  TmuxSession(std::string socket, std::filesystem::path config, std::filesystem::path status_file);
  std::string tmux(const std::vector<std::string>& arguments, int* status = nullptr);
  static TmuxSession start(const std::vector<std::string>& command, const TmuxOptions& options);

  std::string socket_;
  std::filesystem::path config_;
  std::filesystem::path status_file_;
  bool alive_ = false;
};
