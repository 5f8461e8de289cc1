/*
 * Turns the installed world tide database into station records and a lookup index by running node
 * on an inline script and parsing the tab-separated lines it writes. neaps_stations() and
 * neaps_index() both go through read_neaps, which checks the installation, settles whether the
 * database file is the one recorded, and starts node only when the stations are wanted or no
 * usable index is stored. Text flows from run_reader through parse_neaps_lines to
 * indexed_stations. When node exits with a failure, node_failure_message words the one-line
 * NeapsError from its standard error.
 */
#include "tools/databases/neaps_database.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "common/console.h"
#include "common/number_scanner.h"
#include "neaps_reader_script.h"

namespace {

// Empty fields are kept so that positions stay fixed: "D\t\t1.5" gives three fields, the middle
// one empty. Even an empty line gives one field, which lets callers take front() without a check.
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

// An empty field or "-" means that no value is given and returns nothing; a malformed number
// throws instead.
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

// The count is exact and includes the tag, so a "D" line with a name and a value needs 3. It has
// to run before the fields are indexed, since f[n] on a short line would read past the vector.
void need_fields(const std::vector<std::string>& fields, std::size_t count) {
  if (fields.size() != count)
    throw std::runtime_error("a " + fields.front() + " line has " + std::to_string(fields.size()) +
                             " fields, not " + std::to_string(count));
}

// Node's name for a file or package in its words: the text between the quotes after `lead`.
std::optional<std::string> quoted_after(const std::string& text, const std::string& lead,
                                        char quote = '\'') {
  const std::size_t at = text.find(lead);
  if (at == std::string::npos) return std::nullopt;
  // The opening quote may stand anywhere after the lead. Failing to find a pair gives nothing, so
  // the caller can go on to its next pattern.
  const std::size_t open = text.find(quote, at + lead.size());
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = text.find(quote, open + 1);
  if (close == std::string::npos) return std::nullopt;
  return text.substr(open + 1, close - open - 1);
}

// The word after `lead` up to a space.
std::optional<std::string> word_after(const std::string& text, const std::string& lead) {
  const std::size_t at = text.find(lead);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + lead.size();
  const std::size_t end = text.find_first_of(" \n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

constexpr const char* run_install = ": run scripts/install-packages";

// %g drops trailing zeros: 60000 ms reads "60" and 1500 ms reads "1.5".
std::string seconds_text(std::chrono::milliseconds limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(limit.count()) / 1000);
  return text;
}

// Runs node on the reader script and returns what it wrote.
// `on_slow`: called once when it takes longer than a second.
std::string run_reader(const std::string& node, const std::string& directory,
                       const std::function<void()>& on_slow) {
  ChildProcess reader = start_node_script(node, neaps_reader_script, directory, false);
  const auto limit = node_time_limit();
  // One deadline covers both reading the output and waiting for the exit, so the two share the
  // limit.
  const auto deadline = ChildProcess::Clock::now() + limit;
  std::string output;
  // The output is drained before wait(): a child that fills its pipe blocks until someone reads
  // it, so waiting first could stall both sides.
  if (reader.read_all_output(output, deadline, std::chrono::milliseconds(1000), on_slow) ==
      ChildProcess::Read::timed_out)
    throw NeapsError("the world tide database's reader (" + node + ") did not end within " +
                         seconds_text(limit) +
                         " s and was stopped (VELMAR_NODE_SECONDS sets the limit)",
                     reader.error_text());
  const int status = reader.wait(deadline);
  // Output is returned only after a normal exit with status 0. A reader that died halfway may have
  // written whole stations, and parsing those would pass off a partial database as complete.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw NeapsError(node_failure_message(reader.error_text(), status, directory),
                     reader.error_text());
  return output;
}

std::string database_path(const std::string& directory) {
  return (std::filesystem::path(directory) / neaps_database_file).string();
}

NeapsError damaged_database(const std::string& directory, const std::string& why) {
  return NeapsError(database_path(directory) + " is damaged: " + why + run_install);
}

// A station's record number is its position in the list, so the index matches only stations in
// this same order; sorting or filtering them beforehand would renumber them.
std::vector<IndexedStation> indexed_stations(const std::vector<NeapsStation>& stations) {
  std::vector<IndexedStation> indexed;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const NeapsStation& s = stations[i];
    IndexedStation station;
    station.record_number = static_cast<int>(i);
    station.id = s.id;
    station.name_utf8 = s.name;
    station.subordinate = s.subordinate;
    station.current = s.current;
    if (s.offsets) station.reference_id = s.offsets->reference;
    station.latitude_deg = s.latitude_deg;
    station.longitude_deg = s.longitude_deg;
    station.datum_name = s.chart_datum;
    station.region = s.region;
    station.country = s.country;
    indexed.push_back(std::move(station));
  }
  return indexed;
}

// The world database read and indexed: the stations when `read` (else only when the index
// must be built), and the index.
struct NeapsReading {
  std::optional<std::vector<NeapsStation>> stations;
  DatabaseIndex index;
};

// With `read` false and a usable stored index, this returns without starting node. With `read`
// true node runs even then, and the stored index is returned as it was. With no stored index the
// file is hashed, node runs, and the index is built from the stations just parsed.
NeapsReading read_neaps(bool read) {
  const std::string directory = neaps_directory();
  const NeapsRecord record = check_neaps_installation(directory);
  const std::string path = database_path(directory);
  // Taken before the file is hashed or read, so that the comparison near the end can show whether
  // the file changed meanwhile.
  const auto key = database_file_key(path);
  if (!key) throw NeapsError(path + " is missing" + run_install);
  NeapsReading reading;
  std::optional<DatabaseIndex> stored = read_stored_index(*key, IndexedDatabase::neaps);
  // An index made when another installation was recorded says nothing about this one.
  if (stored && stored->content_sha256 != record.database_sha256 &&
      stored->verdict == DatabaseVerdict::readable)
    stored.reset();
  DatabaseIndex index;
  index.database = IndexedDatabase::neaps;
  index.key = *key;
  if (stored) {
    index = *stored;
  } else {
    const auto sha = file_sha256(path);
    if (!sha) throw NeapsError("cannot read " + path + run_install);
    index.content_sha256 = *sha;
    index.verdict =
        *sha == record.database_sha256 ? DatabaseVerdict::readable : DatabaseVerdict::damaged;
  }
  if (index.verdict != DatabaseVerdict::readable) {
    // A damaged verdict is stored too, without stations, so that a later call finding the same
    // file key can refuse it without hashing the file again.
    if (!stored) store_index(index);
    throw damaged_database(directory,
                           "it is not the file installed (its SHA-256 differs from the one "
                           "scripts/install-packages recorded)");
  }
  if (stored && !read) {
    reading.index = std::move(index);
    return reading;
  }
  std::vector<NeapsStation> stations;
  try {
    std::function<void()> tell;
    // Stays empty when an index is already stored, because the notice speaks of building one.
    if (!stored) tell = [&] { notice_index_build(database_path(directory)); };
    stations = parse_neaps_lines(run_reader(node_program(), directory, tell));
  } catch (const NeapsError&) {
    // NeapsError derives from std::runtime_error, so it must be caught ahead of the general
    // handler; otherwise a timeout would be reported as a damaged file and lose node's words.
    throw;
  } catch (const Interrupted&) {
    throw;
  } catch (const std::runtime_error& error) {
    // The file is the one installed, yet what the reader wrote cannot be read.
    throw damaged_database(directory, error.what());
  }
  // A reader that ends well but writes nothing parses into an empty list without an error, so that
  // case is refused here, before an empty index could be stored.
  if (stations.empty()) throw damaged_database(directory, "it holds no station");
  if (!stored) {
    index.stations = indexed_stations(stations);
    // Stored only if the file still has the key taken at the start. If the package was replaced
    // while node ran, these stations may not belong to that key. The index must also be filled
    // before `stations` is moved from below.
    if (database_file_key(path) == key) store_index(index);
  }
  reading.stations = std::move(stations);
  reading.index = std::move(index);
  return reading;
}

}  // namespace

ChildProcess start_node_script(const std::string& node, const std::string& script,
                               const std::string& directory, bool with_input) {
  try {
    // The heap cap makes a runaway read end in node's own out-of-memory message, which
    // node_failure_message looks for.
    return ChildProcess::exec({node, "--max-old-space-size=" + std::to_string(node_heap_megabytes),
                               "--input-type=module", "-e", script, directory},
                              with_input, true);
  } catch (const std::runtime_error& error) {
    throw NeapsError("cannot run " + node + ": " + error.what() +
                     " (install Debian's nodejs, or name a node with VELMAR_NODE)");
  }
}

// The patterns are tried in order and the first match gives the message, so moving one can change
// what the user is told. Text that fits none of them ends with the bare exit status or signal.
std::string node_failure_message(const std::string& node_text, int wait_status,
                                 const std::string& directory) {
  const std::string modules = (std::filesystem::path(directory) / "node_modules").string();
  if (node_text.find("heap out of memory") != std::string::npos ||
      node_text.find("Allocation failed") != std::string::npos)
    return "reading the world tide database in " + directory + " ran out of node's " +
           std::to_string(node_heap_megabytes) + " MB of memory: a package file is damaged" +
           run_install;
  if (node_text.find("ERR_MODULE_NOT_FOUND") != std::string::npos) {
    if (const auto package = quoted_after(node_text, "Cannot find package"))
      return "the package " + *package + " is missing from " + modules + run_install;
    if (const auto module = quoted_after(node_text, "Cannot find module"))
      return *module + " is missing" + run_install;
  }
  // The lead ends with a space so that the word begins at the path itself.
  if (const auto config = word_after(node_text, "Invalid package config "))
    return *config + " is damaged" + run_install;
  if (const auto missing = quoted_after(node_text, "ENOENT: no such file or directory, open"))
    return *missing + " is missing" + run_install;
  // A module node cannot parse or run: its first line is "file:///PATH:LINE".
  if (node_text.starts_with("file://")) {
    std::string file = node_text.substr(7, node_text.find('\n') - 7);
    // The last colon is the one before the line number, so "/a/b.mjs:12" becomes "/a/b.mjs" and an
    // earlier colon in the path survives.
    if (const std::size_t colon = file.rfind(':'); colon != std::string::npos) file.erase(colon);
    return file + " is damaged: node cannot run it" + run_install;
  }
  // Catches the same words when the text lacks the ERR_MODULE_NOT_FOUND code that the block above
  // requires.
  if (const auto package = quoted_after(node_text, "Cannot find package"))
    return "the package " + *package + " is missing from " + modules + run_install;
  std::string status = WIFSIGNALED(wait_status)
                           ? "signal " + std::to_string(WTERMSIG(wait_status))
                           : "status " + std::to_string(WEXITSTATUS(wait_status));
  return "node could not read the world tide database in " + directory + " (" + status +
         "; velimport --verbose shows node's words)";
}

// A station spans several lines: "S" opens it, "D", "C", "T", "F" and "K" add to it, and "E"
// closes it and appends it to the list. Stations keep the order in which they were written.
std::vector<NeapsStation> parse_neaps_lines(const std::string& text) {
  std::vector<NeapsStation> stations;
  std::optional<NeapsStation> open;
  std::size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts; `start` then passes the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so the number in an error matches the reader's
    // output.
    ++line_number;
    if (line.empty()) continue;
    try {
      const std::vector<std::string> f = split_tabs(line);
      const std::string& tag = f.front();
      // This check is what allows the branches below to dereference `open`.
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
        // Only "0" withholds commercial use; any other text, an empty field included, leaves it
        // allowed.
        s.commercial_use = f[15] != "0";
        s.license_url = f[16];
        s.attribution = f[17];
        open = s;
      } else if (tag == "D") {
        need_fields(f, 3);
        // A datum without a value is left out of the map, since storing 0 would look like a real
        // level.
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
        // Set before the heights because their defaults depend on it: a missing height becomes 1
        // as a ratio and 0 as a fixed addition, and either leaves the reference's height
        // unchanged.
        o.height_ratio = f[6] != "fixed";
        o.height_high = optional_number(f[4]).value_or(o.height_ratio ? 1 : 0);
        o.height_low = optional_number(f[5]).value_or(o.height_ratio ? 1 : 0);
        open->offsets = o;
      } else if (tag == "F") {
        need_fields(f, 8);
        // The same structure serves currents: the two time differences go into high_minutes and
        // low_minutes, a missing speed ratio becomes 1, and the height fields keep their defaults.
        NeapsOffsets o;
        o.reference = f[1];
        o.high_minutes = optional_number(f[2]).value_or(0);
        o.low_minutes = optional_number(f[3]).value_or(0);
        o.flood_speed_ratio = optional_number(f[4]).value_or(1);
        o.ebb_speed_ratio = optional_number(f[5]).value_or(1);
        // Kept optional, unlike the times above, so that an absent slack offset stays distinct
        // from one of 0 minutes.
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
        // Moving out of the optional leaves it engaged; without the reset the next "S" would fail
        // as a station without its end line.
        open.reset();
      } else {
        throw std::runtime_error("an unknown line " + tag);
      }
    } catch (const std::runtime_error& error) {
      throw std::runtime_error("the tide database's line " + std::to_string(line_number) + ": " +
                               error.what());
    }
  }
  // Output that stops between an "S" and its "E" would otherwise lose its last station silently.
  if (open) throw std::runtime_error("the tide database ends inside station " + open->id);
  return stations;
}

std::string neaps_directory() {
  const char* named = std::getenv("VELMAR_NEAPS_DIR");
  // A variable that is set but empty counts as unset, here and in node_program.
  return named && *named ? named : default_neaps_directory;
}

std::string node_program() {
  const char* named = std::getenv("VELMAR_NODE");
  return named && *named ? named : default_node_program;
}

bool neaps_installed() {
  std::error_code error;
  // The overload with an error code does not throw on a file system error, so a folder that cannot
  // be examined gives false.
  return std::filesystem::is_directory(
      std::filesystem::path(neaps_directory()) / "node_modules" / "@neaps" / "tide-database",
      error);
}

const std::vector<NeapsStation>& neaps_stations() {
  // If read_neaps throws, the static stays uninitialised and the next call tries again. The
  // dereference holds because read_neaps(true) cannot take the early return that leaves `stations`
  // empty.
  static const std::vector<NeapsStation> stations = [] { return *read_neaps(true).stations; }();
  return stations;
}

// Nothing is kept between calls: each one checks the installation again, and stations parsed to
// build a missing index are dropped.
DatabaseIndex neaps_index() { return read_neaps(false).index; }
