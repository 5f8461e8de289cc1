#include "tools/databases/database_index.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "common/stop_signals.h"
#include "tools/databases/index_fields.h"
#include "tools/databases/record_cache.h"

namespace {

namespace fs = std::filesystem;

// The first line of every index file; the number changes with the layout, so that an
// index of another layout is rebuilt.
// The layout number is also in the file's name, so that programs built with different
// layouts (two installed versions) keep an index each instead of rebuilding each other's.
#define VELMAR_INDEX_LAYOUT "2"
constexpr const char* index_magic = "velmar database index " VELMAR_INDEX_LAYOUT;
constexpr const char* index_extension = ".v" VELMAR_INDEX_LAYOUT ".index";
// An index file larger than this is not ours (the world database's is about 1 MB).
constexpr std::uintmax_t largest_index_bytes = 64u << 20;

// FNV-1a, 64 bits: the check line's sum, and the index file's name from its path. Not a
// defence against a forger (the cache is the user's own), only against damage.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

const char* database_word(IndexedDatabase database) {
  return database == IndexedDatabase::tcd ? "tcd" : "neaps";
}

const char* verdict_word(DatabaseVerdict verdict) {
  switch (verdict) {
    case DatabaseVerdict::readable:
      return "readable";
    case DatabaseVerdict::not_tcd:
      return "not_tcd";
    case DatabaseVerdict::damaged:
      break;
  }
  return "damaged";
}

std::optional<std::uint64_t> read_unsigned(const std::string& text) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> read_signed(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const auto magnitude = read_unsigned(negative ? text.substr(1) : text);
  if (!magnitude || *magnitude > 9223372036854775807ull) return std::nullopt;
  return negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
}

std::string station_line(const IndexedStation& s) {
  return "S\t" + std::to_string(s.record_number) + "\t" + escaped_field(s.id) + "\t" +
         (s.subordinate ? "1" : "0") + "\t" + (s.current ? "1" : "0") + "\t" +
         std::to_string(s.reference_record) + "\t" + escaped_field(s.reference_id) + "\t" +
         exact_number(s.latitude_deg) + "\t" + exact_number(s.longitude_deg) + "\t" +
         escaped_field(s.level_units) + "\t" + escaped_field(s.datum_name) + "\t" +
         escaped_field(s.region) + "\t" + escaped_field(s.country) + "\t" +
         escaped_field(s.name_utf8) + "\n";
}

// One station's line, read field by field into the station (`scratch` holds the numbers'
// texts, reused from line to line); false when it is not a whole station line.
bool parse_station(std::string_view line, IndexedStation& s, std::string& scratch) {
  FieldCursor f{line};
  auto integer = [&](int& value) {
    if (!next_field(f, scratch)) return false;
    const auto read = read_integer(scratch);
    if (read) value = static_cast<int>(*read);
    return read.has_value();
  };
  auto number = [&](double& value) {
    if (!next_field(f, scratch)) return false;
    const auto read = read_exact_number(scratch);
    if (read) value = *read;
    return read.has_value();
  };
  auto flag = [&](bool& value) {
    if (!next_field(f, scratch) || (scratch != "0" && scratch != "1")) return false;
    value = scratch == "1";
    return true;
  };
  const bool whole =
      next_field(f, scratch) && scratch == "S" && integer(s.record_number) && next_field(f, s.id) &&
      flag(s.subordinate) && flag(s.current) && integer(s.reference_record) &&
      next_field(f, s.reference_id) && number(s.latitude_deg) && number(s.longitude_deg) &&
      next_field(f, s.level_units) && next_field(f, s.datum_name) && next_field(f, s.region) &&
      next_field(f, s.country) && next_field(f, s.name_utf8);
  // Fourteen fields, no more.
  return whole && f.done && !f.damaged;
}

// Temporary index files a killed program left (SIGKILL, a power cut): older than an hour,
// so never one that a running store is writing.
void remove_abandoned_temporaries(const fs::path& directory) {
  std::error_code error;
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (!entry.path().filename().string().starts_with(".velmar-index-")) continue;
    std::error_code time_error;
    const auto written = entry.last_write_time(time_error);
    if (!time_error && written < hour_ago) fs::remove(entry.path(), time_error);
  }
}

}  // namespace

void notice_index_build(const std::string& path) {
  // Only a person watching a terminal is told: a script's standard error (and a test's)
  // stays as the run's outcome makes it, however slow the machine is.
  if (!::isatty(STDERR_FILENO)) return;
  const auto directory = index_cache_directory();
  std::cerr << program_invocation_short_name << ": checking " << path
            << " and indexing its stations (once"
            << (directory ? ": the index is kept in " + directory->string() : std::string())
            << ")\n";
}

std::optional<DatabaseFileKey> database_file_key(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  DatabaseFileKey key;
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  key.path = error ? fs::absolute(path, error).string() : canonical.string();
  key.size_bytes = static_cast<std::uintmax_t>(status.st_size);
  key.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                    static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  key.device = static_cast<std::uint64_t>(status.st_dev);
  key.inode = static_cast<std::uint64_t>(status.st_ino);
  return key;
}

std::optional<fs::path> index_cache_directory() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is to be ignored (XDG Base Directory Specification).
  if (cache && cache[0] == '/') return fs::path(cache) / "velmar";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".cache" / "velmar";
  return std::nullopt;
}

std::optional<fs::path> index_file_path(const std::string& database_path) {
  const auto directory = index_cache_directory();
  if (!directory) return std::nullopt;
  return *directory / (fs::path(database_path).filename().string() + "-" +
                       hex64(fnv1a(database_path)) + index_extension);
}

std::string index_text(const DatabaseIndex& index) {
  std::string text = std::string(index_magic) + "\n";
  text += "database\t" + std::string(database_word(index.database)) + "\n";
  text += "path\t" + escaped_field(index.key.path) + "\n";
  text += "size\t" + std::to_string(index.key.size_bytes) + "\n";
  text += "modified\t" + std::to_string(index.key.modified_ns) + "\n";
  text += "device\t" + std::to_string(index.key.device) + "\n";
  text += "inode\t" + std::to_string(index.key.inode) + "\n";
  text += "verdict\t" + std::string(verdict_word(index.verdict)) + "\n";
  text += "sha256\t" + escaped_field(index.content_sha256) + "\n";
  text += "stations\t" + std::to_string(index.stations.size()) + "\n";
  for (const IndexedStation& s : index.stations) text += station_line(s);
  text += "check\t" + hex64(fnv1a(text)) + "\n";
  return text;
}

std::optional<DatabaseIndex> parse_index_text(const std::string& text) {
  // The last line is the check of every byte before it.
  if (text.size() < 2 || text.back() != '\n') return std::nullopt;
  const std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string::npos) return std::nullopt;
  const std::string_view body(text.data(), last + 1);
  if (std::string_view(text).substr(last + 1) != "check\t" + hex64(fnv1a(body)) + "\n")
    return std::nullopt;

  // The lines of the body, each without its line end (the body ends with one).
  std::size_t at = 0;
  std::string_view line;
  auto next_line = [&]() {
    if (at >= body.size()) return false;
    const std::size_t end = body.find('\n', at);
    line = body.substr(at, end - at);
    at = end + 1;
    return true;
  };
  if (!next_line() || line != index_magic) return std::nullopt;
  auto value_of = [&](const char* name) -> std::optional<std::string> {
    if (!next_line()) return std::nullopt;
    const auto fields = split_fields(line);
    if (!fields || fields->size() != 2 || (*fields)[0] != name) return std::nullopt;
    return (*fields)[1];
  };
  DatabaseIndex index;
  const auto database = value_of("database");
  const auto path = value_of("path");
  const auto size = value_of("size");
  const auto modified = value_of("modified");
  const auto device = value_of("device");
  const auto inode = value_of("inode");
  const auto verdict = value_of("verdict");
  const auto sha = value_of("sha256");
  const auto count = value_of("stations");
  if (!database || !path || !size || !modified || !device || !inode || !verdict || !sha || !count)
    return std::nullopt;
  if (*database == "tcd") {
    index.database = IndexedDatabase::tcd;
  } else if (*database == "neaps") {
    index.database = IndexedDatabase::neaps;
  } else {
    return std::nullopt;
  }
  const auto size_value = read_unsigned(*size);
  const auto modified_value = read_signed(*modified);
  const auto device_value = read_unsigned(*device);
  const auto inode_value = read_unsigned(*inode);
  const auto count_value = read_unsigned(*count);
  if (!size_value || !modified_value || !device_value || !inode_value || !count_value)
    return std::nullopt;
  index.key = {*path, *size_value, *modified_value, *device_value, *inode_value};
  if (*verdict == "readable") {
    index.verdict = DatabaseVerdict::readable;
  } else if (*verdict == "not_tcd") {
    index.verdict = DatabaseVerdict::not_tcd;
  } else if (*verdict == "damaged") {
    index.verdict = DatabaseVerdict::damaged;
  } else {
    return std::nullopt;
  }
  index.content_sha256 = *sha;
  // Room for the stations the index says it holds (bounded: the check line vouches for the
  // text's bytes, not for a sensible count).
  index.stations.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*count_value, 1u << 20)));
  std::string scratch;
  while (next_line()) {
    if (!parse_station(line, index.stations.emplace_back(), scratch)) return std::nullopt;
  }
  if (index.stations.size() != *count_value) return std::nullopt;
  return index;
}

std::optional<DatabaseIndex> read_stored_index(const DatabaseFileKey& key,
                                               IndexedDatabase database) {
  const auto file = index_file_path(key.path);
  if (!file) return std::nullopt;
  std::error_code error;
  if (!fs::is_regular_file(*file, error) || fs::file_size(*file, error) > largest_index_bytes)
    return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(fs::file_size(*file, error)), '\0');
  if (error || !in.read(text.data(), static_cast<std::streamsize>(text.size())) ||
      in.peek() != std::ifstream::traits_type::eof())
    return std::nullopt;  // changed while it was read: built again
  auto index = parse_index_text(text);
  if (!index || index->database != database || !(index->key == key)) return std::nullopt;
  return index;
}

bool store_index(const DatabaseIndex& index) {
  const auto file = index_file_path(index.key.path);
  if (!file) return false;
  remove_orphaned_cache_files(file->parent_path(), ".index", [](const std::string& head) {
    // The path is the third line, "path\t" and the escaped path, in every layout so far.
    std::size_t at = 0;
    for (int line = 0; line < 2 && at != std::string::npos; ++line) {
      at = head.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || head.compare(at, 5, "path\t") != 0) return std::string();
    const std::size_t end = head.find('\n', at);
    if (end == std::string::npos) return std::string();
    FieldCursor fields{std::string_view(head).substr(at + 5, end - at - 5)};
    std::string path;
    return next_field(fields, path) && fields.done ? path : std::string();
  });
  return store_cache_file(*file, index_text(index));
}

void remove_orphaned_cache_files(const fs::path& directory, const std::string& extension,
                                 const std::function<std::string(const std::string&)>& path_of) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(extension) || name.starts_with(".")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::string path = path_of(head);
    // Only a file whose database path is read whole and absolute, and is gone.
    std::error_code gone;
    if (path.starts_with("/") && !fs::exists(path, gone) && !gone) fs::remove(entry.path(), gone);
  }
}

bool store_cache_file(const fs::path& file, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  remove_abandoned_temporaries(file.parent_path());
  // Held stop signals: the temporary file is either renamed or removed before a signal
  // ends the program. (A SIGKILL may leave a .velmar-index-* file; it is never read.)
  StopSignalsHeld held;
  std::string temporary = (file.parent_path() / ".velmar-index-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t sent = 0; sent < bytes.size() && written;) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) sent += static_cast<std::size_t>(n);
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

DatabaseIndex harmonic_database_index(const std::string& path) {
  DatabaseIndex index;
  index.database = IndexedDatabase::tcd;
  const auto key = database_file_key(path);
  if (!key) {
    index.key.path = path;
    index.verdict = DatabaseVerdict::not_tcd;
    return index;
  }
  if (auto stored = read_stored_index(*key, IndexedDatabase::tcd)) return std::move(*stored);
  const DatabaseCheck check = check_harmonic_database(path, [&] { notice_index_build(path); });
  index.key = *key;
  index.verdict = check.verdict;
  // The check's child keeps the records once it has read them all; a file the check does not
  // find readable after all (its report cut short, say) has no record cache.
  if (check.verdict != DatabaseVerdict::readable)
    if (const auto records = record_cache_path(key->path)) {
      std::error_code error;
      fs::remove(*records, error);
    }
  for (const StationSummary& s : check.stations) {
    IndexedStation station;
    station.record_number = s.record_number;
    station.id = s.station_id;
    station.name_utf8 = s.name_utf8;
    station.subordinate = s.subordinate;
    station.current = s.level_units.starts_with("knots");
    station.reference_record = s.reference_record;
    station.latitude_deg = s.latitude_deg;
    station.longitude_deg = s.longitude_deg;
    station.level_units = s.level_units;
    station.datum_name = s.datum_name;
    index.stations.push_back(std::move(station));
  }
  // A file replaced while it was read is indexed anew next time, not under the old key.
  if (database_file_key(path) == key) store_index(index);
  return index;
}

std::vector<StationSummary> indexed_summaries(const DatabaseIndex& index) {
  return indexed_summaries(DatabaseIndex(index));
}

std::vector<StationSummary> indexed_summaries(DatabaseIndex&& index) {
  std::vector<StationSummary> summaries;
  summaries.reserve(index.stations.size());
  for (IndexedStation& s : index.stations) {
    StationSummary& summary = summaries.emplace_back();
    summary.record_number = s.record_number;
    summary.name_utf8 = std::move(s.name_utf8);
    summary.level_units = std::move(s.level_units);
    summary.datum_name = std::move(s.datum_name);
    summary.subordinate = s.subordinate;
    summary.reference_record = s.reference_record;
    summary.latitude_deg = s.latitude_deg;
    summary.longitude_deg = s.longitude_deg;
    summary.station_id = std::move(s.id);
  }
  return summaries;
}

std::string database_verdict_message(const std::string& path, DatabaseVerdict verdict) {
  switch (verdict) {
    case DatabaseVerdict::readable:
      return "";
    case DatabaseVerdict::not_tcd: {
      std::error_code error;
      const fs::file_status status = fs::status(path, error);
      if (status.type() == fs::file_type::not_found)
        return "cannot read " + path + ": there is no such file";
      if (status.type() == fs::file_type::directory)
        return "cannot read " + path + ": it is a folder, not a harmonic constants database";
      return "cannot read " + path + " as a harmonic constants database";
    }
    case DatabaseVerdict::damaged:
      break;
  }
  return path +
         " is damaged: its records cannot be read (the file is cut short or altered; reinstall "
         "it, or name another with --db FILE)";
}
