#include "tools/databases/neaps_database.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "common/number_scanner.h"
#include "neaps_reader_script.h"

extern char** environ;

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<double> optional_number(const std::string& text) {
  if (text.empty() || text == "-") return std::nullopt;
  // The reader script writes JavaScript's shortest decimal form ("0.0123", "1e-7"), which
  // the one number scanner reads whole; NaN, Infinity or anything else is refused.
  const auto value = scan_number(text, NumberOptions{});
  if (!value || !std::isfinite(*value)) throw std::runtime_error("not a number: " + text);
  return *value;
}

double number(const std::string& text) {
  const auto value = optional_number(text);
  if (!value) throw std::runtime_error("a number is missing");
  return *value;
}

void need_fields(const std::vector<std::string>& fields, std::size_t count) {
  if (fields.size() != count)
    throw std::runtime_error("a " + fields.front() + " line has " + std::to_string(fields.size()) +
                             " fields, not " + std::to_string(count));
}

// Runs node on the reader script and returns what it wrote.
std::string run_reader(const std::string& node, const std::string& directory) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const NodeStart started = spawn_node_script(node, neaps_reader_script, directory, actions);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (started.error != 0) {
    close(pipe_ends[0]);
    throw std::runtime_error("cannot run " + node + ": " + std::strerror(started.error) +
                             " (install Debian's nodejs, or name a node with VELMAR_NODE)");
  }
  std::string output;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(node + " could not read the tide database in " + directory);
  return output;
}

}  // namespace

NodeStart spawn_node_script(const std::string& node, const std::string& script,
                            const std::string& directory,
                            const posix_spawn_file_actions_t& actions) {
  std::vector<std::string> args = {node, "--input-type=module", "-e", script, directory};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  NodeStart started;
  started.error = posix_spawn(&started.pid, node.c_str(), &actions, nullptr, argv.data(), environ);
  return started;
}

std::vector<NeapsStation> parse_neaps_lines(const std::string& text) {
  std::vector<NeapsStation> stations;
  std::optional<NeapsStation> open;
  std::size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line.empty()) continue;
    try {
      const std::vector<std::string> f = split_tabs(line);
      const std::string& tag = f.front();
      if (tag != "S" && !open) throw std::runtime_error("a " + tag + " line outside a station");
      if (tag == "S") {
        if (open) throw std::runtime_error("a station without its end line");
        need_fields(f, 18);
        NeapsStation s;
        s.id = f[1];
        s.name = f[2];
        s.current = f[3] == "current";
        s.subordinate = f[4] == "subordinate";
        s.latitude_deg = number(f[5]);
        s.longitude_deg = number(f[6]);
        s.region = f[7];
        s.country = f[8];
        s.country_code = f[9];
        s.time_zone = f[10];
        s.chart_datum = f[11];
        s.source_name = f[12];
        s.source_id = f[13];
        s.license_type = f[14];
        s.commercial_use = f[15] != "0";
        s.license_url = f[16];
        s.attribution = f[17];
        open = s;
      } else if (tag == "D") {
        need_fields(f, 3);
        if (const auto value = optional_number(f[2])) open->datums[f[1]] = *value;
      } else if (tag == "C") {
        need_fields(f, 5);
        open->constituents.push_back({f[1], number(f[2]), number(f[3]), number(f[4])});
      } else if (tag == "T") {
        need_fields(f, 7);
        NeapsOffsets o;
        o.reference = f[1];
        o.high_minutes = optional_number(f[2]).value_or(0);
        o.low_minutes = optional_number(f[3]).value_or(0);
        o.height_ratio = f[6] != "fixed";
        o.height_high = optional_number(f[4]).value_or(o.height_ratio ? 1 : 0);
        o.height_low = optional_number(f[5]).value_or(o.height_ratio ? 1 : 0);
        open->offsets = o;
      } else if (tag == "F") {
        need_fields(f, 8);
        NeapsOffsets o;
        o.reference = f[1];
        o.high_minutes = optional_number(f[2]).value_or(0);
        o.low_minutes = optional_number(f[3]).value_or(0);
        o.flood_speed_ratio = optional_number(f[4]).value_or(1);
        o.ebb_speed_ratio = optional_number(f[5]).value_or(1);
        o.slack_before_flood_minutes = optional_number(f[6]);
        o.slack_before_ebb_minutes = optional_number(f[7]);
        open->offsets = o;
      } else if (tag == "K") {
        need_fields(f, 4);
        open->flood_direction_deg = optional_number(f[1]);
        open->ebb_direction_deg = optional_number(f[2]);
        open->mean_flow = optional_number(f[3]);
      } else if (tag == "E") {
        stations.push_back(std::move(*open));
        open.reset();
      } else {
        throw std::runtime_error("an unknown line " + tag);
      }
    } catch (const std::runtime_error& error) {
      throw std::runtime_error("the tide database's line " + std::to_string(line_number) + ": " +
                               error.what());
    }
  }
  if (open) throw std::runtime_error("the tide database ends inside station " + open->id);
  return stations;
}

std::string neaps_directory() {
  const char* named = std::getenv("VELMAR_NEAPS_DIR");
  return named && *named ? named : default_neaps_directory;
}

std::string node_program() {
  const char* named = std::getenv("VELMAR_NODE");
  return named && *named ? named : default_node_program;
}

bool neaps_installed() {
  std::error_code error;
  return std::filesystem::is_directory(
      std::filesystem::path(neaps_directory()) / "node_modules" / "@neaps" / "tide-database",
      error);
}

const std::vector<NeapsStation>& neaps_stations() {
  static const std::vector<NeapsStation> stations = [] {
    const std::string directory = neaps_directory();
    std::error_code error;
    if (!std::filesystem::is_directory(
            std::filesystem::path(directory) / "node_modules" / "@neaps" / "tide-database", error))
      throw std::runtime_error("the tide database @neaps/tide-database@" +
                               std::string(neaps_database_version) + " is not installed in " +
                               directory + " (scripts/install-packages installs it)");
    return parse_neaps_lines(run_reader(node_program(), directory));
  }();
  return stations;
}
