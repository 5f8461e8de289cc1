#include "common/station_store.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/console.h"
#include "common/stop_signals.h"

namespace {

// How long a writer waits between two tries for a lock that another holds.
constexpr int lock_poll_ms = 5;

std::string lock_path(const std::string& directory) {
  return directory == "." ? store_lock_name : directory + "/" + store_lock_name;
}

[[noreturn]] void fail_to_lock(int error_number, int location) {
  fail(failure_code_for_errno(error_number), location,
       std::string("cannot lock the station directory: ") + std::strerror(error_number));
}

// Steps 3 and 4 under the lock; `record_listed`, when given, says whether the list holds
// the record already (then it is not appended).
StoreOutcome rename_and_list(FileReplacement& data_file, std::string_view list_record,
                             const StoreLocations& locations,
                             const std::function<bool()>& record_listed = {}) {
  // A signal that came while the data file was written or the lock awaited ends the store
  // here, with nothing changed.
  throw_if_stop_signal();
  // A list that holds records after an early marker refuses every store, before the data
  // file replaces anything: a record appended there would be listed by no reader.
  check_append_shown(station_list_name, locations.data_file, data_file.directory);
  const bool listed_already = !list_record.empty() && record_listed && record_listed();
  replacement_rename(data_file, locations.data_file);
  StoreOutcome outcome;
  if (list_record.empty() || listed_already) return outcome;
  try {
    append_text_line(station_list_name, list_record, locations.list, data_file.directory);
  } catch (const Failure& failure) {
    outcome.list_failure = failure;
  }
  return outcome;
}

FileReplacement written_data_file(const std::string& directory, const StationStore& store,
                                  int location) {
  FileReplacement file = begin_replacement(store.data_file_name, location, directory);
  replacement_write(file, store.data_bytes, location);
  replacement_flush(file, location);
  return file;
}

}  // namespace

StoreLock::StoreLock(StoreLock&& other) noexcept
    : directory_(std::move(other.directory_)), fd_(std::exchange(other.fd_, -1)) {}

StoreLock::~StoreLock() {
  if (fd_ < 0) return;
  // Removed while still held: a writer that opened it meanwhile finds it unlinked once it
  // gets the lock and opens the new one (see lock_station_directory).
  ::unlink(lock_path(directory_).c_str());
  ::close(fd_);
}

StoreLock lock_station_directory(const std::string& directory, int location) {
  const std::string path = lock_path(directory);
  for (;;) {
    throw_if_stop_signal();
    // Read-only is enough for flock, and lets a second user lock a lock file the first
    // left behind after a crash.
    const int fd = ::open(
        path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == ELOOP)
        fail(failure_code::bad_file_name, location,
             std::string("cannot lock the station directory: ") + store_lock_name + " is a link");
      fail_to_lock(errno, location);
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      fail(failure_code::bad_file_name, location,
           std::string("cannot lock the station directory: ") + store_lock_name +
               " is not a regular file");
    }
    // Polled rather than a blocking flock(): a stop signal that comes just before a
    // blocking call would not interrupt it, and the writer would wait on after Ctrl-C.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error_number = errno;
      if (error_number == EWOULDBLOCK || error_number == EINTR) {
        if (pending_stop_signal() != 0) {
          ::close(fd);
          throw_if_stop_signal();
        }
        ::poll(nullptr, 0, lock_poll_ms);
        continue;
      }
      ::close(fd);
      fail_to_lock(error_number, location);
    }
    // The writer before may have removed the file it held: the lock is good only when the
    // name still leads to the locked file.
    struct stat named {};
    if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      StoreLock lock;
      lock.directory_ = directory;
      lock.fd_ = fd;
      // Under the lock, no store renames a temporary file: what no process holds now was
      // left by one that died.
      remove_abandoned_temporary_files(directory);
      return lock;
    }
    ::close(fd);
  }
}

StoreOutcome store_station(const std::string& directory, const StationStore& store,
                           const StoreLocations& locations) {
  // Written and flushed before the lock is taken, so that the lock is held only for the
  // rename and the append.
  FileReplacement file = written_data_file(directory, store, locations.data_file);
  const StoreLock lock = lock_station_directory(directory, locations.data_file);
  return rename_and_list(file, store.list_record, locations);
}

StoreOutcome store_station(const StoreLock& lock, const StationStore& store,
                           const StoreLocations& locations) {
  FileReplacement file = written_data_file(lock.directory(), store, locations.data_file);
  return rename_and_list(file, store.list_record, locations);
}

StoreOutcome store_station(FileReplacement& data_file, std::string_view list_record,
                           const StoreLocations& locations,
                           const std::function<bool()>& record_listed) {
  replacement_flush(data_file, locations.data_file);
  const StoreLock lock = lock_station_directory(data_file.directory, locations.data_file);
  return rename_and_list(data_file, list_record, locations, record_listed);
}

void store_list_record(const std::string& directory, std::string_view record, int location) {
  const StoreLock lock = lock_station_directory(directory, location);
  append_text_line(station_list_name, record, location, directory);
}

void check_station_list_appendable(const std::string& directory, int location) {
  check_appendable(station_list_name, location, directory);
}
