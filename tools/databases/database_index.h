// The index of one harmonic constants database file, kept in the user's cache: the file's
// key (path, size, modification time, inode), the verdict of its damage check and the
// names, kinds and positions of its stations, so that a program finds a station and knows
// the file is sound without reading every record (or starting node) on each run.
//
// Use: `harmonic_database_index(path)` for a TCD file (xtide-data); the world database's
// index is kept by neaps_database (`neaps_stations`, `neaps_index`). Both come from the
// cache when its key still matches the file, else they are built, stored and returned.
//
// The cache is $XDG_CACHE_HOME/velmar/, else ~/.cache/velmar/ (never beside the database,
// which is root's), one file per database file, named after the file's name and a hash of
// its full path. An index file is written whole or not at all (a temporary file renamed
// over it); a file that is damaged, foreign, of another version or of another key is
// rebuilt, never trusted. When the cache cannot be written the index is built on every run
// and nothing else changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/databases/database_check.h"
#include "tools/databases/harmonic_database.h"

// What identifies one state of a database file: when any of these changes the file is
// taken for another one and indexed anew.
struct DatabaseFileKey {
  std::string path;  // absolute, as canonical as the file system gives it
  std::uintmax_t size_bytes = 0;
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since 1970
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DatabaseFileKey&) const = default;
};
// The key of the file at `path` as it is now; nothing when it is not a regular file (or a
// link to one) that can be examined.
std::optional<DatabaseFileKey> database_file_key(const std::string& path);

// DatabaseVerdict (readable, not_tcd, damaged) is database_check.h's.

// Which reader the index was made by.
enum class IndexedDatabase { tcd, neaps };

// One station as the index keeps it. Fields a database does not have stay empty.
struct IndexedStation {
  int record_number = -1;  // TCD: the record; world database: the place in the reader's order
  std::string id;          // world database: "noaa/9447130"; TCD: the record's station id
                           // ("9447130", NOAA's), which may be empty
  std::string name_utf8;
  bool subordinate = false;
  bool current = false;         // a current station (TCD: its units are knots or knots^2)
  int reference_record = -1;    // TCD subordinate: its reference station's record
  std::string reference_id;     // world subordinate: its reference station's id
  double latitude_deg = 0;      // north positive
  double longitude_deg = 0;     // east positive
  std::string level_units;      // TCD: "feet", "meters", "knots", "knots^2"
  std::string datum_name;       // TCD reference: its datum; world: its chart datum
  std::string region, country;  // world database only
  bool operator==(const IndexedStation&) const = default;
};

struct DatabaseIndex {
  IndexedDatabase database = IndexedDatabase::tcd;
  DatabaseFileKey key;
  DatabaseVerdict verdict = DatabaseVerdict::damaged;
  // World database: the SHA-256 (hex) of the file when it was checked; TCD: empty.
  std::string content_sha256;
  std::vector<IndexedStation> stations;  // empty unless readable
  bool operator==(const DatabaseIndex&) const = default;
};

// The folder of the index files: $XDG_CACHE_HOME/velmar, else $HOME/.cache/velmar; nothing
// when neither variable names an absolute folder.
std::optional<std::filesystem::path> index_cache_directory();
// The index file of the database file whose key path is `database_path` (in the cache).
std::optional<std::filesystem::path> index_file_path(const std::string& database_path);

// The stored index of `key`'s file when there is one that is sound, of `database`'s kind and
// holds exactly `key`; nothing otherwise (no file, damaged, foreign, out of date).
std::optional<DatabaseIndex> read_stored_index(const DatabaseFileKey& key,
                                               IndexedDatabase database);
// Stores `index` under its key's path, whole or not at all; false when it could not be
// stored (no cache folder, a read-only one, a full disk): the caller goes on without it.
// Temporary files that killed programs left there over an hour ago are removed.
bool store_index(const DatabaseIndex& index);
// Removes the cache files of `directory` ending in `extension` whose database file is gone
// (a copy deleted, a scratch folder removed), so that the cache does not grow with every
// database ever read; `path_of` gives the database's path from a file's first 4096 bytes
// (empty when it cannot). Called when a file is stored, that is rarely. A database on a
// drive not mounted just then has its cache built again when it is back.
void remove_orphaned_cache_files(const std::filesystem::path& directory,
                                 const std::string& extension,
                                 const std::function<std::string(const std::string&)>& path_of);
// Writes `bytes` as the cache file `file`, whole or not at all (a temporary file in its
// folder, flushed and renamed over it); false when it could not (the index's store, and the
// station records' beside it).
bool store_cache_file(const std::filesystem::path& file, const std::string& bytes);

// The index text and its reading, for the store and for tests.
std::string index_text(const DatabaseIndex& index);
// Nothing for a text that is damaged, foreign or of another version.
std::optional<DatabaseIndex> parse_index_text(const std::string& text);

// The index of the TCD database at `path`: the stored one when its key matches, else built
// by reading every record in a child process (libtcd stops a program with an assertion on
// a damaged record, which must end only the child; its output is suppressed) and stored.
// When building takes more than a second a line on standard error says so (on a terminal). A stop
// signal (SIGINT, SIGTERM, SIGHUP) that arrives meanwhile ends the child and throws Interrupted. A
// path that is not a regular file gives not_tcd with an empty key.
DatabaseIndex harmonic_database_index(const std::string& path);

// The line on standard error that says an index is being built (called once building has
// taken more than a second), when standard error is a terminal.
void notice_index_build(const std::string& database_path);

// The index's stations as the TCD reader lists them (`database_stations()`), for the lookup
// and the listings.
std::vector<StationSummary> indexed_summaries(const DatabaseIndex& index);
// The same, its texts moved out of `index`.
std::vector<StationSummary> indexed_summaries(DatabaseIndex&& index);

// The one line a program shows for a TCD database it cannot use ("FILE is damaged: ...",
// "cannot read FILE as ..."); empty for a readable one.
std::string database_verdict_message(const std::string& path, DatabaseVerdict verdict);
