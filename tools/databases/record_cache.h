// The full records of one TCD database's stations, kept in the user's cache beside its index,
// so that a program reads the one station it predicts for by its offset instead of opening
// the database through libtcd (which reads every record's header before it can read one).
//
// Each record is held as the programs use it (`DatabaseStation` for a reference station,
// `DatabaseSubordinate` for a subordinate one), every number exactly as libtcd gave it. The
// file is keyed on the database file's state (`DatabaseFileKey`, as its index is) and written
// only for a database whose damage check found it readable; a file of another key, layout or
// machine word order, cut short or altered (each record and the header carry a checksum) is
// refused, never trusted, and the caller builds it anew. The file is written whole or not at
// all, like the index.
//
// Beside the records it keeps the list of stations as database_stations() gives it, so that
// a lookup by name needs neither libtcd nor the index's text.
//
// Layout (native byte order; the cache is the machine's own): a fixed head (magic, the
// header's length), the header (the key, the table of constituents by name and speed, each
// record number's byte offset), the header's checksum, the records one after the other, each
// ending with its own checksum, then the list of stations and its checksum.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/databases/database_index.h"
#include "tools/databases/database_station.h"
#include "tools/databases/harmonic_database.h"

// One station record as the cache holds it: exactly one of the two is set.
struct CachedRecord {
  std::optional<DatabaseStation> reference;
  std::optional<DatabaseSubordinate> subordinate;
};

// The cache file of the database whose key path is `database_path` (in the index's folder).
std::optional<std::filesystem::path> record_cache_path(const std::string& database_path);

// The bytes of the cache file of `key`'s database holding `records` (by record number).
// The database's file name in each record's provenance is not kept: a reader puts in the
// name of the path it was given, as libtcd's reader does.
std::string record_cache_bytes(const DatabaseFileKey& key,
                               const std::map<int, CachedRecord>& records,
                               const std::vector<StationSummary>& stations);

// An opened cache file whose header is sound and holds exactly the key asked for.
struct RecordCacheFile {
  int fd = -1;  // closed by close_record_cache
  std::uint64_t size_bytes = 0;
  std::vector<std::uint64_t> offsets;  // record n's bytes: [offsets[n], offsets[n + 1])
  struct Constituent {
    std::string name;
    double speed_deg_per_hour = 0;
  };
  std::vector<Constituent> constituents;
};
std::optional<RecordCacheFile> open_record_cache(const std::filesystem::path& file,
                                                 const DatabaseFileKey& key);
void close_record_cache(RecordCacheFile& cache);

// What reading one record gave.
enum class CachedRecordRead {
  found,    // `record` holds it
  none,     // the database has no station of that record number
  damaged,  // the record's bytes are not what was written: the cache is to be rebuilt
};
// Record `record_number`, its provenance naming the database `database_name`.
CachedRecordRead read_cached_record(const RecordCacheFile& cache, int record_number,
                                    const std::string& database_name, CachedRecord& record);

// The list of stations, as database_stations() gave it when the cache was written; nothing
// when its bytes are not what was written (the cache is to be rebuilt).
std::optional<std::vector<StationSummary>> read_cached_summaries(const RecordCacheFile& cache);

// The records of `stations` (as database_stations() lists them) of the database open in
// libtcd, read through libtcd, keyed by record number. The caller has opened it after its
// damage check found it readable, or is that check's child.
std::map<int, CachedRecord> database_records(const std::vector<StationSummary>& stations);

// Stores the cache file of `key`'s database, whole or not at all; false when it could not
// be stored (the caller goes on without it).
bool store_record_cache(const DatabaseFileKey& key, const std::map<int, CachedRecord>& records,
                        const std::vector<StationSummary>& stations);
