// The store transaction of the programs that store stations (velcon, velimport): a station
// data file and its record in the station list, made durable in an order that a power cut,
// a second writer or a signal cannot turn into a list that names a missing or partial file.
//
//   1. The data file is written to a temporary file in the station directory and flushed.
//   2. An exclusive advisory lock is taken on the directory's lock file (a second writer
//      waits here; the lock is never held while a program waits for a key).
//   3. The temporary file is renamed over the data file and the directory is flushed.
//   4. Only then is the record appended to the station list (append_text_line: its bytes
//      after the marker flushed before the byte over the marker), and the directory
//      flushed again when the list was created. A list that holds records after an early
//      end-of-file marker refuses the store before step 3: no reader would list it.
//   5. The lock is released.
//
// Each temporary file is locked by its maker while it lives; a store that holds the
// directory's lock removes those that no live process holds (left by a power cut or
// SIGKILL).
//
// Readers (velmar, velcon's listings) take no lock: they only ever see complete files and
// whole records. Records are only appended; storing a station twice lists it twice.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_system.h"

// The station list of a station directory.
inline constexpr const char* station_list_name = "STALIST.T&C";

// The lock file of a station directory (hidden; removed when a store ends, and left behind
// only by a program that could not end its store: a power cut, SIGKILL; harmless then).
inline constexpr const char* store_lock_name = ".velmar-store.lock";

// The location numbers of a store's two halves, for its failures.
struct StoreLocations {
  int data_file = 0;  // writing, flushing, locking and renaming the data file
  int list = 0;       // appending the record
};

// One station to store.
struct StationStore {
  std::string data_file_name;  // as typed (CP437), extension included
  std::string data_bytes;      // the whole data file
  std::string list_record;     // the station record (79 characters, no line end); empty: none
};

// What a store did. The data file is always in place when a store returns; a list that could
// not be updated leaves `list_failure` (the caller reports it, and the complete data file
// stays).
struct StoreOutcome {
  std::optional<Failure> list_failure;
};

// The exclusive lock of a station directory, held while the object lives.
class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&&) = delete;
  StoreLock(const StoreLock&) = delete;
  ~StoreLock();
  const std::string& directory() const { return directory_; }

 private:
  friend StoreLock lock_station_directory(const std::string& directory, int location);
  std::string directory_;
  int fd_ = -1;
};

// Waits for the lock of `directory`. Throws Failure at `location` when the lock file cannot
// be made (the code for the system error; 64 when its name holds a link or something
// other than a regular file), Interrupted when a stop signal arrives while it waits.
StoreLock lock_station_directory(const std::string& directory, int location);

// The store: steps 1 to 5 for `store` in `directory`. Throws Failure at
// `locations.data_file` (nothing stored, every file as it was) or Interrupted when a stop
// signal arrives before the rename; a failure of the list append is returned instead.
StoreOutcome store_station(const std::string& directory, const StationStore& store,
                           const StoreLocations& locations);

// The same under a lock already held, for a writer that must decide what to store while
// no other can store (velimport chooses its automatic file name so).
StoreOutcome store_station(const StoreLock& lock, const StationStore& store,
                           const StoreLocations& locations);

// The same for a data file already being written through `data_file` (velcon creates it
// where the dialogue creates the file and writes it as the dialogue goes on). When
// `record_listed` is given it is asked under the lock, before the rename, whether the list
// holds the record already; then none is appended. Asked there, no second writer can list
// the record between the answer and the append.
StoreOutcome store_station(FileReplacement& data_file, std::string_view list_record,
                           const StoreLocations& locations,
                           const std::function<bool()>& record_listed = {});

// Appends a record alone (no data file) under the lock: step 4 of the store. Throws
// Failure at `location`.
void store_list_record(const std::string& directory, std::string_view record, int location);

// Whether the station list of `directory` could be appended to, asked where a dialogue
// reports a list that cannot be opened before the record is written at the end. Throws
// the Failure that the append would meet on opening: 57 for a name that holds a directory,
// a device or a FIFO, the code for the system error otherwise (a missing list is fine when
// the directory can be written).
void check_station_list_appendable(const std::string& directory, int location);
