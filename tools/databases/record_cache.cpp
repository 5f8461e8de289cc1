#include "tools/databases/record_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace {

namespace fs = std::filesystem;

// The file's first bytes; the digit changes with the layout (and is in the file's name, so
// that two installed versions keep a file each).
#define VELMAR_RECORDS_LAYOUT "2"
constexpr std::string_view records_magic = "velmar-records-" VELMAR_RECORDS_LAYOUT;
constexpr const char* records_extension = ".r" VELMAR_RECORDS_LAYOUT ".records";
// The fixed head: the magic, then the header's length (8 bytes).
constexpr std::size_t head_bytes = records_magic.size() + 8;
// A header or record longer than this is not ours (xtide-data's header is about 50 kB, a
// record under 4 kB).
constexpr std::uint64_t largest_part_bytes = 16u << 20;

// Each part's checksum: FNV-1a's step (xor, then multiply by its 64-bit prime) applied to
// 8-byte words in four independent lanes, each step followed by a rotation so that the high
// bits fold back into the low ones; the tail bytes and the length by FNV-1a itself; then the
// lanes folded in. Every step is a bijection of its lane, so any one altered byte changes the
// sum; the lanes make it about ten times as fast as FNV-1a's byte at a time (the names part
// is a few hundred kB read on every lookup). Against damage, not a forger (the cache is the
// user's own).
std::uint64_t checksum(std::string_view bytes) {
  constexpr std::uint64_t basis = 14695981039346656037ull;
  constexpr std::uint64_t prime = 1099511628211ull;
  auto step = [](std::uint64_t lane, std::uint64_t word) {
    const std::uint64_t mixed = (lane ^ word) * prime;
    return (mixed << 29) | (mixed >> 35);
  };
  std::uint64_t lanes[4] = {basis, basis ^ 1, basis ^ 2, basis ^ 3};
  std::size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at + 8 * k, 8);
      lanes[k] = step(lanes[k], word);
    }
  std::uint64_t hash = basis;
  for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * prime;
  for (const std::uint64_t lane : lanes) hash = step(hash, lane);
  return step(hash, bytes.size());
}

// Plain values appended in the machine's own representation.
struct Writer {
  std::string out;
  template <class T>
  void put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void put_text(const std::string& text) {
    put(static_cast<std::uint32_t>(text.size()));
    out += text;
  }
};

// The values read back in the same order; `ok` turns false at the first read past the end
// (and stays false), so that a cut-short part is refused, never read out of bounds.
struct Reader {
  std::string_view in;
  bool ok = true;
  template <class T>
  T get() {
    T value{};
    if (!ok || in.size() < sizeof value) {
      ok = false;
      return value;
    }
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return value;
  }
  std::string get_text() {
    const auto size = get<std::uint32_t>();
    if (!ok || in.size() < size) {
      ok = false;
      return {};
    }
    std::string text(in.substr(0, size));
    in.remove_prefix(size);
    return text;
  }
};

constexpr std::uint8_t reference_kind = 1;
constexpr std::uint8_t subordinate_kind = 2;

void put_key(Writer& w, const DatabaseFileKey& key) {
  w.put_text(key.path);
  w.put(static_cast<std::uint64_t>(key.size_bytes));
  w.put(key.modified_ns);
  w.put(key.device);
  w.put(key.inode);
}

DatabaseFileKey get_key(Reader& r) {
  DatabaseFileKey key;
  key.path = r.get_text();
  key.size_bytes = r.get<std::uint64_t>();
  key.modified_ns = r.get<std::int64_t>();
  key.device = r.get<std::uint64_t>();
  key.inode = r.get<std::uint64_t>();
  return key;
}

// The provenance without its database name (put in by the reader).
void put_provenance(Writer& w, const DatabaseProvenance& p) {
  w.put_text(p.station_id);
  w.put_text(p.record_source);
  w.put_text(p.restriction);
  w.put_text(p.id);
  w.put_text(p.attribution);
  w.put_text(p.reference_id);
}

DatabaseProvenance get_provenance(Reader& r, const std::string& database_name) {
  DatabaseProvenance p;
  p.database = database_name;
  p.station_id = r.get_text();
  p.record_source = r.get_text();
  p.restriction = r.get_text();
  p.id = r.get_text();
  p.attribution = r.get_text();
  p.reference_id = r.get_text();
  return p;
}

// A constituent of the table: its name and its speed's bits (two databases' speeds for one
// name could differ; each pair is kept).
using ConstituentKey = std::pair<std::string, std::uint64_t>;
ConstituentKey constituent_key(const DatabaseConstituent& c) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &c.speed_deg_per_hour, sizeof bits);
  return {c.name, bits};
}

void put_reference(Writer& w, const DatabaseStation& s,
                   const std::map<ConstituentKey, std::uint32_t>& table) {
  w.put(reference_kind);
  w.put(static_cast<std::int32_t>(s.record_number));
  w.put_text(s.name_utf8);
  w.put(s.latitude_deg);
  w.put(s.longitude_deg);
  w.put_text(s.time_zone);
  w.put(s.zone_offset_hours);
  w.put_text(s.level_units);
  w.put(s.datum_offset);
  w.put_text(s.datum_name);
  w.put(static_cast<std::uint32_t>(s.datum_levels.size()));
  for (const auto& [name, level] : s.datum_levels) {
    w.put_text(name);
    w.put(level);
  }
  w.put(static_cast<std::int32_t>(s.flood_direction_deg));
  w.put(static_cast<std::int32_t>(s.ebb_direction_deg));
  w.put(static_cast<std::uint32_t>(s.constituents.size()));
  for (const DatabaseConstituent& c : s.constituents) {
    w.put(table.at(constituent_key(c)));
    w.put(c.amplitude);
    w.put(c.epoch_deg);
  }
  w.put_text(s.record_name_suffix);
  w.put_text(s.list_name);
  put_provenance(w, s.provenance);
}

std::optional<DatabaseStation> get_reference(Reader& r, const RecordCacheFile& cache,
                                             const std::string& database_name) {
  DatabaseStation s;
  s.record_number = r.get<std::int32_t>();
  s.name_utf8 = r.get_text();
  s.latitude_deg = r.get<double>();
  s.longitude_deg = r.get<double>();
  s.time_zone = r.get_text();
  s.zone_offset_hours = r.get<double>();
  s.level_units = r.get_text();
  s.datum_offset = r.get<double>();
  s.datum_name = r.get_text();
  for (auto levels = r.get<std::uint32_t>(); r.ok && levels > 0; --levels) {
    std::string name = r.get_text();
    s.datum_levels[name] = r.get<double>();
  }
  s.flood_direction_deg = r.get<std::int32_t>();
  s.ebb_direction_deg = r.get<std::int32_t>();
  const auto constituents = r.get<std::uint32_t>();
  // Each constituent takes 20 bytes: a count beyond the bytes left is damage.
  if (!r.ok || constituents > r.in.size() / 20) return std::nullopt;
  s.constituents.reserve(constituents);
  for (std::uint32_t k = 0; k < constituents; ++k) {
    const auto index = r.get<std::uint32_t>();
    DatabaseConstituent c;
    c.amplitude = r.get<double>();
    c.epoch_deg = r.get<double>();
    if (!r.ok || index >= cache.constituents.size()) return std::nullopt;
    c.name = cache.constituents[index].name;
    c.speed_deg_per_hour = cache.constituents[index].speed_deg_per_hour;
    s.constituents.push_back(std::move(c));
  }
  s.record_name_suffix = r.get_text();
  s.list_name = r.get_text();
  s.provenance = get_provenance(r, database_name);
  if (!r.ok) return std::nullopt;
  return s;
}

void put_subordinate(Writer& w, const DatabaseSubordinate& s) {
  w.put(subordinate_kind);
  w.put(static_cast<std::int32_t>(s.record_number));
  w.put_text(s.name_utf8);
  w.put(s.latitude_deg);
  w.put(s.longitude_deg);
  w.put_text(s.time_zone);
  w.put_text(s.level_units);
  w.put(static_cast<std::int32_t>(s.reference_record));
  w.put(static_cast<std::int32_t>(s.high_time_add));
  w.put(static_cast<std::int32_t>(s.low_time_add));
  w.put(s.high_level_add);
  w.put(s.low_level_add);
  w.put(s.high_level_multiply);
  w.put(s.low_level_multiply);
  w.put(static_cast<std::int32_t>(s.flood_direction_deg));
  w.put(static_cast<std::int32_t>(s.ebb_direction_deg));
  w.put(static_cast<std::int32_t>(s.flood_begins));
  w.put(static_cast<std::int32_t>(s.ebb_begins));
  w.put(static_cast<std::uint8_t>(s.flood_begins_given));
  w.put(static_cast<std::uint8_t>(s.ebb_begins_given));
  put_provenance(w, s.provenance);
  w.put_text(s.list_name);
}

std::optional<DatabaseSubordinate> get_subordinate(Reader& r, const std::string& database_name) {
  DatabaseSubordinate s;
  s.record_number = r.get<std::int32_t>();
  s.name_utf8 = r.get_text();
  s.latitude_deg = r.get<double>();
  s.longitude_deg = r.get<double>();
  s.time_zone = r.get_text();
  s.level_units = r.get_text();
  s.reference_record = r.get<std::int32_t>();
  s.high_time_add = r.get<std::int32_t>();
  s.low_time_add = r.get<std::int32_t>();
  s.high_level_add = r.get<double>();
  s.low_level_add = r.get<double>();
  s.high_level_multiply = r.get<double>();
  s.low_level_multiply = r.get<double>();
  s.flood_direction_deg = r.get<std::int32_t>();
  s.ebb_direction_deg = r.get<std::int32_t>();
  s.flood_begins = r.get<std::int32_t>();
  s.ebb_begins = r.get<std::int32_t>();
  const auto flood_given = r.get<std::uint8_t>();
  const auto ebb_given = r.get<std::uint8_t>();
  if (flood_given > 1 || ebb_given > 1) return std::nullopt;
  s.flood_begins_given = flood_given == 1;
  s.ebb_begins_given = ebb_given == 1;
  s.provenance = get_provenance(r, database_name);
  s.list_name = r.get_text();
  if (!r.ok) return std::nullopt;
  return s;
}

// `size` bytes at `offset` of `fd` into `bytes`; false when the file ends first or cannot be
// read.
bool read_into(int fd, std::uint64_t offset, std::size_t size, char* bytes) {
  for (std::size_t got = 0; got < size;) {
    const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_at(int fd, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  return read_into(fd, offset, size, bytes.data());
}

// A part's bytes without its trailing checksum, when the checksum holds.
std::optional<std::string_view> checked(std::string_view part) {
  if (part.size() < 8) return std::nullopt;
  std::uint64_t sum = 0;
  std::memcpy(&sum, part.data() + part.size() - 8, 8);
  const std::string_view body = part.substr(0, part.size() - 8);
  if (checksum(body) != sum) return std::nullopt;
  return body;
}

}  // namespace

std::optional<fs::path> record_cache_path(const std::string& database_path) {
  auto file = index_file_path(database_path);
  if (!file) return std::nullopt;
  // The index's own name with the records' extension instead of its own.
  const std::string index_name = file->filename().string();
  return file->parent_path() / (index_name.substr(0, index_name.rfind(".v")) + records_extension);
}

std::string record_cache_bytes(const DatabaseFileKey& key,
                               const std::map<int, CachedRecord>& records,
                               const std::vector<StationSummary>& stations) {
  std::map<ConstituentKey, std::uint32_t> table;
  std::vector<const DatabaseConstituent*> in_order;
  for (const auto& [number, record] : records)
    if (record.reference)
      for (const DatabaseConstituent& c : record.reference->constituents)
        if (table.emplace(constituent_key(c), static_cast<std::uint32_t>(in_order.size())).second)
          in_order.push_back(&c);

  // The records, each with its checksum, and where each one begins among them.
  const int slots = records.empty() ? 0 : records.rbegin()->first + 1;
  std::vector<std::uint64_t> starts(static_cast<std::size_t>(slots) + 1, 0);
  std::string body;
  int next = 0;
  for (const auto& [number, record] : records) {
    while (next <= number) starts[static_cast<std::size_t>(next++)] = body.size();
    Writer w;
    if (record.reference) {
      put_reference(w, *record.reference, table);
    } else if (record.subordinate) {
      put_subordinate(w, *record.subordinate);
    }
    w.put(checksum(w.out));
    body += w.out;
  }
  while (next <= slots) starts[static_cast<std::size_t>(next++)] = body.size();
  // A record's start is its number's slot; the slot after it, its end. Records not in the
  // map get an empty range (the same start as the next record's).

  Writer header;
  put_key(header, key);
  header.put(static_cast<std::uint32_t>(in_order.size()));
  for (const DatabaseConstituent* c : in_order) {
    header.put_text(c->name);
    header.put(c->speed_deg_per_hour);
  }
  header.put(static_cast<std::uint32_t>(slots));
  // Offsets in the file: after the head, the header and its checksum.
  const std::uint64_t header_size = header.out.size() + (static_cast<std::uint64_t>(slots) + 1) * 8;
  const std::uint64_t records_start = head_bytes + header_size + 8;
  for (std::uint64_t start : starts) header.put(records_start + start);

  // The list of stations, their units and datums each a number into a table of the texts
  // (a few distinct ones).
  Writer names;
  std::map<std::string, std::uint32_t> text_numbers;
  std::vector<const std::string*> texts;
  for (const StationSummary& s : stations)
    for (const std::string* text : {&s.level_units, &s.datum_name})
      if (text_numbers.emplace(*text, static_cast<std::uint32_t>(texts.size())).second)
        texts.push_back(text);
  names.put(static_cast<std::uint32_t>(texts.size()));
  for (const std::string* text : texts) names.put_text(*text);
  names.put(static_cast<std::uint32_t>(stations.size()));
  for (const StationSummary& s : stations) {
    names.put(static_cast<std::int32_t>(s.record_number));
    names.put(static_cast<std::uint8_t>(s.subordinate));
    names.put(static_cast<std::int32_t>(s.reference_record));
    names.put(s.latitude_deg);
    names.put(s.longitude_deg);
    names.put(text_numbers.at(s.level_units));
    names.put(text_numbers.at(s.datum_name));
    names.put_text(s.name_utf8);
    names.put_text(s.station_id);
  }
  names.put(checksum(names.out));

  Writer file;
  file.out = std::string(records_magic);
  file.put(header_size);
  file.out += header.out;
  file.put(checksum(file.out));
  return file.out + body + names.out;
}

std::optional<RecordCacheFile> open_record_cache(const fs::path& file, const DatabaseFileKey& key) {
  RecordCacheFile cache;
  cache.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (cache.fd < 0) return std::nullopt;
  auto refuse = [&]() -> std::optional<RecordCacheFile> {
    close_record_cache(cache);
    return std::nullopt;
  };
  struct stat status {};
  if (::fstat(cache.fd, &status) != 0 || !S_ISREG(status.st_mode)) return refuse();
  cache.size_bytes = static_cast<std::uint64_t>(status.st_size);
  std::string head;
  if (!read_at(cache.fd, 0, head_bytes, head) ||
      head.substr(0, records_magic.size()) != records_magic)
    return refuse();
  std::uint64_t header_size = 0;
  std::memcpy(&header_size, head.data() + records_magic.size(), 8);
  if (header_size > largest_part_bytes || head_bytes + header_size + 8 > cache.size_bytes)
    return refuse();
  std::string header;
  if (!read_at(cache.fd, head_bytes, static_cast<std::size_t>(header_size) + 8, header))
    return refuse();
  // The checksum covers the head and the header.
  head += header;
  const auto body = checked(head);
  if (!body) return refuse();
  Reader r{body->substr(head_bytes)};
  if (!(get_key(r) == key)) return refuse();
  const auto constituents = r.get<std::uint32_t>();
  if (!r.ok || constituents > r.in.size() / 12) return refuse();
  cache.constituents.reserve(constituents);
  for (std::uint32_t k = 0; k < constituents && r.ok; ++k) {
    RecordCacheFile::Constituent c;
    c.name = r.get_text();
    c.speed_deg_per_hour = r.get<double>();
    cache.constituents.push_back(std::move(c));
  }
  const auto slots = r.get<std::uint32_t>();
  if (!r.ok || r.in.size() != (static_cast<std::uint64_t>(slots) + 1) * 8) return refuse();
  cache.offsets.resize(static_cast<std::size_t>(slots) + 1);
  std::memcpy(cache.offsets.data(), r.in.data(), r.in.size());
  // The ranges run in order and end where the file ends.
  for (std::size_t n = 0; n + 1 < cache.offsets.size(); ++n)
    if (cache.offsets[n] > cache.offsets[n + 1]) return refuse();
  // The list of stations follows the records (at least its counts and checksum).
  if (cache.offsets.back() + 16 > cache.size_bytes ||
      cache.offsets.front() != head_bytes + header_size + 8)
    return refuse();
  return cache;
}

void close_record_cache(RecordCacheFile& cache) {
  if (cache.fd >= 0) ::close(cache.fd);
  cache.fd = -1;
}

CachedRecordRead read_cached_record(const RecordCacheFile& cache, int record_number,
                                    const std::string& database_name, CachedRecord& record) {
  if (record_number < 0 || static_cast<std::size_t>(record_number) + 1 >= cache.offsets.size())
    return CachedRecordRead::none;
  const std::uint64_t begin = cache.offsets[static_cast<std::size_t>(record_number)];
  const std::uint64_t end = cache.offsets[static_cast<std::size_t>(record_number) + 1];
  if (begin == end) return CachedRecordRead::none;
  if (end - begin > largest_part_bytes) return CachedRecordRead::damaged;
  std::string bytes;
  if (!read_at(cache.fd, begin, static_cast<std::size_t>(end - begin), bytes))
    return CachedRecordRead::damaged;
  const auto body = checked(bytes);
  if (!body) return CachedRecordRead::damaged;
  Reader r{*body};
  const auto kind = r.get<std::uint8_t>();
  record = {};
  if (kind == reference_kind) {
    record.reference = get_reference(r, cache, database_name);
    if (!record.reference || record.reference->record_number != record_number)
      return CachedRecordRead::damaged;
  } else if (kind == subordinate_kind) {
    record.subordinate = get_subordinate(r, database_name);
    if (!record.subordinate || record.subordinate->record_number != record_number)
      return CachedRecordRead::damaged;
  } else {
    return CachedRecordRead::damaged;
  }
  if (!r.in.empty()) return CachedRecordRead::damaged;
  return CachedRecordRead::found;
}

std::optional<std::vector<StationSummary>> read_cached_summaries(const RecordCacheFile& cache) {
  const std::uint64_t begin = cache.offsets.back();
  if (cache.size_bytes - begin > largest_part_bytes) return std::nullopt;
  // A few hundred kB, read into room that is not cleared first.
  const auto size = static_cast<std::size_t>(cache.size_bytes - begin);
  const auto bytes = std::make_unique_for_overwrite<char[]>(size);
  if (!read_into(cache.fd, begin, size, bytes.get())) return std::nullopt;
  const auto body = checked(std::string_view(bytes.get(), size));
  if (!body) return std::nullopt;
  Reader r{*body};
  const auto text_count = r.get<std::uint32_t>();
  if (!r.ok || text_count > r.in.size() / 4) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(text_count);
  for (std::uint32_t k = 0; k < text_count; ++k) texts.push_back(r.get_text());
  const auto count = r.get<std::uint32_t>();
  // Each station takes at least 41 bytes.
  if (!r.ok || count > r.in.size() / 41) return std::nullopt;
  std::vector<StationSummary> stations(count);
  for (StationSummary& s : stations) {
    s.record_number = r.get<std::int32_t>();
    const auto subordinate = r.get<std::uint8_t>();
    s.subordinate = subordinate == 1;
    s.reference_record = r.get<std::int32_t>();
    s.latitude_deg = r.get<double>();
    s.longitude_deg = r.get<double>();
    const auto units = r.get<std::uint32_t>();
    const auto datum = r.get<std::uint32_t>();
    if (!r.ok || subordinate > 1 || units >= texts.size() || datum >= texts.size())
      return std::nullopt;
    s.level_units = texts[units];
    s.datum_name = texts[datum];
    s.name_utf8 = r.get_text();
    s.station_id = r.get_text();
  }
  if (!r.ok || !r.in.empty()) return std::nullopt;
  return stations;
}

std::map<int, CachedRecord> database_records(const std::vector<StationSummary>& stations) {
  std::map<int, CachedRecord> records;
  for (const StationSummary& s : stations) {
    CachedRecord record;
    if (s.subordinate) {
      record.subordinate = read_database_subordinate(s.record_number);
    } else {
      record.reference = read_database_station(s.record_number);
    }
    if (record.reference || record.subordinate) records.emplace(s.record_number, std::move(record));
  }
  return records;
}

bool store_record_cache(const DatabaseFileKey& key, const std::map<int, CachedRecord>& records,
                        const std::vector<StationSummary>& stations) {
  const auto file = record_cache_path(key.path);
  if (!file) return false;
  remove_orphaned_cache_files(file->parent_path(), ".records", [](const std::string& head) {
    // Any layout so far: the same head, then the key, its path first.
    if (!head.starts_with("velmar-records-")) return std::string();
    Reader r{std::string_view(head).substr(head_bytes)};
    std::string path = r.get_text();
    return r.ok ? path : std::string();
  });
  return store_cache_file(*file, record_cache_bytes(key, records, stations));
}
