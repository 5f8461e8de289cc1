/*
 * Reads a database once in a forked child and turns how that child ended into a verdict. The child
 * lists the stations, reads their records and writes the list as text lines to its output. The
 * parent collects that text under a time limit, then looks at the exit status and parses the lines
 * back into stations. The verdict starts as damaged and changes only on proof, so a crash, a
 * timeout or a partial list needs no handling of its own.
 */
#include "tools/databases/database_check.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tools/databases/child_process.h"
#include "tools/databases/index_fields.h"
#include "tools/databases/record_cache.h"

namespace {

// Exit status of a child that could not open the file. It must differ from 0 (list sent) and 1
// (sending failed), because the parent tells the cases apart by this number alone.
constexpr int child_not_tcd = 3;

// A single write may take only part of the text, so the loop goes on from the first byte not yet
// sent.
bool write_all(int fd, const std::string& text) {
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The child: every record read as the programs read it and, all read, kept in the record
// cache (so that a program reads its station from there, never through libtcd, from now
// on), then the station list sent. The cache is stored only when the file was the same
// before and after (one replaced meanwhile is indexed anew next time anyway).
int read_in_child(const std::string& path, int output_fd) {
  const auto key = database_file_key(path);
  if (!open_harmonic_database(path)) return child_not_tcd;
  const std::vector<StationSummary> stations = database_stations();
  const std::map<int, CachedRecord> records = database_records(stations);
  if (key && database_file_key(path) == key) store_record_cache(*key, records, stations);
  return write_all(output_fd, summary_lines(stations)) ? 0 : 1;
}

}  // namespace

// Ten tab-separated fields per station, in the order parse_summary_lines reads them by position,
// so both must change together. Two stations give two S lines and then "E\t2"; an empty list gives
// just "E\t0".
std::string summary_lines(const std::vector<StationSummary>& stations) {
  std::string text;
  for (const StationSummary& s : stations) {
    text += "S\t" + std::to_string(s.record_number) + "\t" + (s.subordinate ? "1" : "0") + "\t" +
            std::to_string(s.reference_record) + "\t" + exact_number(s.latitude_deg) + "\t" +
            exact_number(s.longitude_deg) + "\t" + escaped_field(s.level_units) + "\t" +
            escaped_field(s.datum_name) + "\t" + escaped_field(s.name_utf8) + "\t" +
            escaped_field(s.station_id) + "\n";
  }
  text += "E\t" + std::to_string(stations.size()) + "\n";
  return text;
}

std::optional<std::vector<StationSummary>> parse_summary_lines(const std::string& text) {
  std::vector<StationSummary> stations;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;
    const auto fields = split_fields(text.substr(start, end - start));
    start = end + 1;
    if (!fields) return std::nullopt;
    const std::vector<std::string>& f = *fields;
    if (f[0] == "E" && f.size() == 2) {
      const auto count = read_integer(f[1]);
      // The E line must end the text and its count must match: "E\t3" after two S lines is
      // refused.
      if (start != text.size() || !count || static_cast<std::size_t>(*count) != stations.size())
        return std::nullopt;
      return stations;
    }
    if (f[0] != "S" || f.size() != 10) return std::nullopt;
    const auto record = read_integer(f[1]);
    const auto reference = read_integer(f[3]);
    const auto latitude = read_exact_number(f[4]);
    const auto longitude = read_exact_number(f[5]);
    if (!record || !reference || !latitude || !longitude || (f[2] != "0" && f[2] != "1"))
      return std::nullopt;
    StationSummary s;
    s.record_number = static_cast<int>(*record);
    s.subordinate = f[2] == "1";
    s.reference_record = static_cast<int>(*reference);
    s.latitude_deg = *latitude;
    s.longitude_deg = *longitude;
    s.level_units = f[6];
    s.datum_name = f[7];
    s.name_utf8 = f[8];
    s.station_id = f[9];
    stations.push_back(std::move(s));
  }
  // The text ran out before an E line, as when it is empty or was cut between two lines.
  return std::nullopt;
}

DatabaseCheck check_harmonic_database(const std::string& path,
                                      const std::function<void()>& on_slow) {
  ChildProcess child =
      ChildProcess::fork_running([&](int output_fd) { return read_in_child(path, output_fd); });
  // One deadline covers both reading the output and waiting for the exit.
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(database_check_seconds);
  std::string output;
  const ChildProcess::Read read =
      child.read_all_output(output, deadline, std::chrono::milliseconds(1000), on_slow);
  DatabaseCheck check;
  if (read == ChildProcess::Read::timed_out) return check;  // damaged: reading never ends
  const int status = child.wait(deadline);
  if (WIFEXITED(status) && WEXITSTATUS(status) == child_not_tcd) {
    check.verdict = DatabaseVerdict::not_tcd;
    return check;
  }
  // A child ended by a signal, such as the abort of a failed assertion, has no exit status and
  // leaves the verdict at damaged.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return check;
  auto stations = parse_summary_lines(output);
  if (!stations) return check;
  check.verdict = DatabaseVerdict::readable;
  check.stations = std::move(*stations);
  return check;
}
