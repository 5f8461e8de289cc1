#include "common/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "common/cp437.h"
#include "common/exit_guard.h"
#include "common/failure.h"
#include "common/stop_signals.h"
#include "common/text_file_end.h"

namespace {

int injected_write_errno = 0;
int injected_writes_before = 0;  // writes that still succeed before the fault

[[noreturn]] void fail_for_errno(int error_number, int location, const std::string& name,
                                 const char* action) {
  fail(failure_code_for_errno(error_number), location,
       std::string(action) + " " + name + ": " + std::strerror(error_number));
}

std::string path_in(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

// Case folding as the original platform's file names had it: the ASCII letters only.
// Other bytes (the UTF-8 of accented CP437 letters among them) must match exactly.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// A name that exists as a regular file (or a link to one). A directory holds no station
// data, and a pipe or a device (a link to /dev/zero, say) would keep a read waiting or
// growing for ever, so such names count as no file.
bool names_a_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when something (a link included, dangling or not) stands under the name.
bool name_is_taken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

long longest_name_bytes(const std::string& directory) {
  const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? limit : NAME_MAX;
}

// An open regular file, or the reason there is none: `error` is the errno of the open, or
// 0 with `not_regular` set when the name holds a directory, a device or a FIFO.
struct CheckedOpen {
  int fd = -1;
  int error = 0;
  bool not_regular = false;
  struct stat info {};
};

// Opens `path` with O_NOCTTY and O_NONBLOCK (so that neither a terminal nor a FIFO can
// take the call over or keep it waiting) and keeps the descriptor only for a regular file.
CheckedOpen open_regular(const std::string& path, int flags, mode_t mode = 0) {
  CheckedOpen result;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = errno;
    // O_RDWR on a directory: it is no file, not a permission matter.
    if (result.error == EISDIR) {
      result.error = 0;
      result.not_regular = true;
    }
    return result;
  }
  if (::fstat(fd, &result.info) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  if (!S_ISREG(result.info.st_mode)) {
    ::close(fd);
    result.not_regular = true;
    return result;
  }
  result.fd = fd;
  return result;
}

// Writes all bytes at `offset`, going on after short writes. Returns 0 or the errno.
int write_all_at(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The write of this layer that the fault-injection seam governs. An injected fault lets
// the first half of the bytes reach the file before the write fails, as a disk that fills
// up part way through does.
int governed_write_at(int fd, std::string_view bytes, off_t offset) {
  if (injected_write_errno != 0 && injected_writes_before-- <= 0) {
    const int partial = write_all_at(fd, bytes.substr(0, bytes.size() / 2), offset);
    return partial != 0 ? partial : injected_write_errno;
  }
  return write_all_at(fd, bytes, offset);
}

// Reads up to `limit` bytes from the start of `fd` (all of it for SIZE_MAX). Returns 0 or
// the errno.
int read_up_to(int fd, std::size_t limit, std::string& out) {
  char buffer[65536];
  while (out.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - out.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return 0;
}

// A reader of an open file for text_file_end.h.
ReadAt reader_of(int fd) {
  return [fd](uint64_t offset, std::size_t bytes, std::string& out) {
    out.resize(bytes);
    std::size_t got = 0;
    while (got < bytes) {
      const ssize_t n =
          ::pread(fd, out.data() + got, bytes - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return 0;
  };
}

// The permission bits a new file gets: those of `replaced` without setuid, setgid and
// sticky (a station file is never a program), or 0666 less the umask for a new name.
mode_t mode_for_new_file(const struct stat* replaced) {
  if (replaced != nullptr) return replaced->st_mode & 0777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The target of a replacement, checked: nothing under the name, or a regular file (whose
// status `info` receives). Throws Failure 57 when the name holds anything else (the code
// of the device error that writing there would be).
bool check_replacement_target(const std::string& path, const std::string& shown, int location,
                              struct stat& info) {
  if (!name_is_taken(path)) return false;
  CheckedOpen target = open_regular(path, O_RDONLY);
  if (target.fd >= 0) {
    info = target.info;
    ::close(target.fd);
    return true;
  }
  if (target.not_regular)
    fail(failure_code::device_io_error, location,
         "cannot create " + shown + ": not a regular file");
  // A link whose target is missing is replaced like a missing file (the link itself goes;
  // nothing is created where it pointed).
  if (target.error == ENOENT) return false;
  fail_for_errno(target.error, location, shown, "cannot create");
}

// Closes the temporary file and, unless it was renamed over its target, removes it.
void abandon_replacement(FileReplacement& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.committed && !file.temp_name.empty()) {
    const std::string path = path_in(file.directory, file.temp_name);
    ::unlink(path.c_str());
    release_temporary_file(path.c_str());
  }
  file.temp_name.clear();
}

constexpr std::string_view temporary_pattern = ".velmar-XXXXXX";

// A temporary name in `directory`, created exclusively and locked (flock) by its maker for
// as long as the descriptor is open, so that another store can tell it from one whose
// maker is gone.
int create_temporary(const std::string& directory, std::string& temp_name) {
  std::string path = path_in(directory, std::string(temporary_pattern));
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return fd;
  ::flock(fd, LOCK_EX | LOCK_NB);  // a fresh file: nobody else can hold it yet
  temp_name = path.substr(path.size() - temporary_pattern.size());
  return fd;
}

// True for a name of create_temporary's pattern.
bool is_temporary_name(std::string_view name) {
  const std::string_view prefix = temporary_pattern.substr(0, temporary_pattern.size() - 6);
  if (name.size() != temporary_pattern.size() || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

void set_injected_write_errno(int error_number, int writes_before) {
  injected_write_errno = error_number;
  injected_writes_before = writes_before;
}

bool is_plain_file_name(std::string_view typed_cp437) {
  return typed_cp437.find('/') == std::string_view::npos &&
         typed_cp437.find('\0') == std::string_view::npos;
}

std::optional<std::string> find_existing_file(std::string_view typed_cp437,
                                              const std::string& directory) {
  if (typed_cp437.empty() || !is_plain_file_name(typed_cp437)) return std::nullopt;
  const std::string exact = cp437_to_utf8(typed_cp437);
  if (names_a_file(path_in(directory, exact))) return exact;
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(listing)) {
    if (same_ignoring_case(entry->d_name, exact)) matches.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  std::sort(matches.begin(), matches.end());  // byte order
  for (const std::string& name : matches)
    if (names_a_file(path_in(directory, name))) return name;
  return std::nullopt;
}

namespace {

// A typed name opened for reading, or the Failure read_whole_file throws.
struct OpenedForReading {
  std::string name;  // file-system name
  CheckedOpen file;
};

OpenedForReading open_for_reading(std::string_view typed_cp437, int location,
                                  const std::string& directory) {
  const std::string shown = cp437_to_utf8(typed_cp437);
  if (!is_plain_file_name(typed_cp437))
    fail(failure_code::bad_file_number, location, "malformed file name " + shown);
  const std::optional<std::string> name = find_existing_file(typed_cp437, directory);
  if (!name) fail(failure_code::file_not_found, location, "no file named " + shown);
  OpenedForReading opened{*name, open_regular(path_in(directory, *name), O_RDONLY)};
  if (opened.file.not_regular)
    fail(failure_code::file_not_found, location,
         "no file named " + shown + " (not a regular file)");
  if (opened.file.fd < 0) fail_for_errno(opened.file.error, location, *name, "cannot open");
  return opened;
}

}  // namespace

FilePrefix read_file_prefix(std::string_view typed_cp437, std::size_t limit, int location,
                            const std::string& directory) {
  const OpenedForReading opened = open_for_reading(typed_cp437, location, directory);
  FilePrefix prefix;
  prefix.file_bytes = static_cast<uint64_t>(opened.file.info.st_size);
  const int error_number = read_up_to(opened.file.fd, limit, prefix.bytes);
  ::close(opened.file.fd);
  if (error_number != 0) fail_for_errno(error_number, location, opened.name, "cannot read");
  return prefix;
}

void read_shown_text(std::string_view typed_cp437, int location,
                     const std::function<void(std::string_view)>& take,
                     const std::string& directory) {
  const OpenedForReading opened = open_for_reading(typed_cp437, location, directory);
  const int fd = opened.file.fd;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const ReadAt read_at = reader_of(fd);
  TextEnd end;
  int error_number = find_text_end(static_cast<uint64_t>(opened.file.info.st_size), read_at, end);
  std::string chunk;
  constexpr std::size_t piece_bytes = 64 * 1024;
  for (uint64_t at = 0; error_number == 0 && at < end.shown_bytes(); at += chunk.size()) {
    const auto want =
        static_cast<std::size_t>(std::min<uint64_t>(piece_bytes, end.shown_bytes() - at));
    error_number = read_at(at, want, chunk);
    if (error_number == 0 && chunk.empty()) break;  // the file was cut meanwhile
    if (error_number == 0) take(chunk);
  }
  if (error_number != 0) fail_for_errno(error_number, location, opened.name, "cannot read");
}

std::string read_whole_file(std::string_view typed_cp437, int location) {
  return read_file_prefix(typed_cp437, SIZE_MAX, location).bytes;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : directory(std::move(other.directory)),
      typed_name(std::move(other.typed_name)),
      target_name(std::move(other.target_name)),
      temp_name(std::move(other.temp_name)),
      fd(std::exchange(other.fd, -1)),
      committed(std::exchange(other.committed, true)) {
  other.temp_name.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon_replacement(*this);
    directory = std::move(other.directory);
    typed_name = std::move(other.typed_name);
    target_name = std::move(other.target_name);
    temp_name = std::move(other.temp_name);
    fd = std::exchange(other.fd, -1);
    committed = std::exchange(other.committed, true);
    other.temp_name.clear();
  }
  return *this;
}

FileReplacement::~FileReplacement() { abandon_replacement(*this); }

namespace {

// The temporary file of a replacement of `file.target_name` (a file-system name).
void begin_replacement_of_target(FileReplacement& file, int location) {
  struct stat info {};
  const bool replaces = check_replacement_target(path_in(file.directory, file.target_name),
                                                 file.target_name, location, info);
  {
    // A stop signal between the file's creation and its guard would leave it behind.
    const StopSignalsHeld held;
    file.fd = create_temporary(file.directory, file.temp_name);
    if (file.fd < 0) fail_for_errno(errno, location, file.target_name, "cannot create");
    guard_temporary_file(path_in(file.directory, file.temp_name).c_str());
  }
  // The mode is set now, so that the flush before the rename takes it to disk too.
  if (::fchmod(file.fd, mode_for_new_file(replaces ? &info : nullptr)) != 0)
    fail_for_errno(errno, location, file.target_name, "cannot create");
}

}  // namespace

FileReplacement begin_replacement(std::string_view typed_cp437, int location,
                                  const std::string& directory) {
  const std::string shown = cp437_to_utf8(typed_cp437);
  if (typed_cp437.empty() || !is_plain_file_name(typed_cp437))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  if (static_cast<long>(shown.size()) > longest_name_bytes(directory))
    fail_for_errno(ENAMETOOLONG, location, shown, "cannot create");

  FileReplacement file;
  file.directory = directory;
  file.typed_name = std::string(typed_cp437);
  const std::optional<std::string> existing = find_existing_file(typed_cp437, directory);
  file.target_name = existing.value_or(shown);
  begin_replacement_of_target(file, location);
  return file;
}

void replacement_write(FileReplacement& file, std::string_view bytes, int location) {
  if (file.fd < 0) fail(failure_code::bad_file_number, location, "file is not open");
  const off_t end = ::lseek(file.fd, 0, SEEK_END);
  const int error_number = governed_write_at(file.fd, bytes, end < 0 ? 0 : end);
  if (error_number != 0) fail_for_errno(error_number, location, file.target_name, "cannot write");
}

void replacement_flush(FileReplacement& file, int location) {
  if (file.fd < 0) fail(failure_code::bad_file_number, location, "file is not open");
  if (::fsync(file.fd) != 0) fail_for_errno(errno, location, file.target_name, "cannot write");
}

void replacement_rename(FileReplacement& file, int location) {
  if (file.fd < 0) fail(failure_code::bad_file_number, location, "file is not open");
  // The name is looked at again: another program may have stored a file of the same name
  // (in another casing) or put something else there since the replacement began.
  // A file named exactly (no typed name) keeps its name.
  if (!file.typed_name.empty())
    if (const std::optional<std::string> existing =
            find_existing_file(file.typed_name, file.directory))
      file.target_name = *existing;
  const std::string target = path_in(file.directory, file.target_name);
  struct stat info {};
  const bool replaces = check_replacement_target(target, file.target_name, location, info);
  // A file stored under the name meanwhile may have another mode: then it is set again and
  // flushed again.
  const mode_t mode = mode_for_new_file(replaces ? &info : nullptr);
  struct stat temp {};
  if (::fstat(file.fd, &temp) != 0 || (temp.st_mode & 07777) != mode) {
    if (::fchmod(file.fd, mode) != 0 || ::fsync(file.fd) != 0)
      fail_for_errno(errno, location, file.target_name, "cannot write");
  }
  // Renamed while still open, and so still locked: a store that looks for abandoned
  // temporary files meanwhile does not take it for one.
  if (::rename(path_in(file.directory, file.temp_name).c_str(), target.c_str()) != 0)
    fail_for_errno(errno, location, file.target_name, "cannot replace");
  file.committed = true;
  ::close(std::exchange(file.fd, -1));  // flushed above: a close adds nothing to report
  release_temporary_file(path_in(file.directory, file.temp_name).c_str());
  file.temp_name.clear();
  if (const int error_number = flush_directory(file.directory); error_number != 0)
    fail_for_errno(error_number, location, file.target_name, "cannot write");
}

void commit_replacement(FileReplacement& file, int location) {
  replacement_flush(file, location);
  replacement_rename(file, location);
}

void remove_abandoned_temporary_files(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> abandoned;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    if (!is_temporary_name(entry->d_name)) continue;
    const std::string path = path_in(directory, entry->d_name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Held by its maker: a store under way. Just made: its maker may not hold it yet.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime >= temporary_grace_seconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      abandoned.push_back(path);
    ::close(fd);
  }
  ::closedir(listing);
  for (const std::string& path : abandoned) ::unlink(path.c_str());
}

int flush_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

void append_at(std::string_view file_name, uint64_t offset, std::string_view bytes, int location,
               const std::string& directory) {
  const std::string shown = cp437_to_utf8(file_name);
  if (file_name.empty() || !is_plain_file_name(file_name))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  const std::optional<std::string> existing = find_existing_file(file_name, directory);
  const std::string name = existing.value_or(shown);
  const std::string path = path_in(directory, name);
  bool created = false;
  CheckedOpen file = open_regular(path, O_RDWR);
  if (file.fd < 0 && file.error == ENOENT) {
    // O_EXCL: a link whose target is missing is not followed to create a file elsewhere.
    file = open_regular(path, O_RDWR | O_CREAT | O_EXCL, 0666);
    created = file.fd >= 0;
  }
  if (file.not_regular)
    fail(failure_code::device_io_error, location, "cannot open " + name + ": not a regular file");
  if (file.fd < 0) fail_for_errno(file.error, location, name, "cannot open");
  const int fd = file.fd;

  const off_t former_length = file.info.st_size;
  const off_t start = std::min<off_t>(static_cast<off_t>(offset), former_length);

  // The bytes that the new ones overwrite (the old marker and filler), kept so that a
  // failed write can be undone.
  std::string overwritten(static_cast<std::size_t>(former_length - start), '\0');
  std::size_t got = 0;
  while (got < overwritten.size()) {
    const ssize_t n = ::pread(fd, overwritten.data() + got, overwritten.size() - got,
                              start + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error_number = n < 0 ? errno : EIO;
      ::close(fd);
      fail_for_errno(error_number, location, name, "cannot read");
    }
    got += static_cast<std::size_t>(n);
  }

  int error_number = governed_write_at(fd, bytes, start);
  const off_t new_length = start + static_cast<off_t>(bytes.size());
  if (error_number == 0 && new_length < former_length && ::ftruncate(fd, new_length) != 0)
    error_number = errno;
  if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
  if (error_number == 0 && created) error_number = flush_directory(directory);
  if (error_number != 0) {
    // Undo: the old bytes go back (they need no new space) and the file is cut back to
    // its former length; a file this call created is removed again.
    write_all_at(fd, overwritten, start);
    if (::ftruncate(fd, former_length) == 0) ::fsync(fd);
    ::close(fd);
    if (created) ::unlink(path.c_str());
    fail_for_errno(error_number, location, name, "cannot write");
  }
  if (::close(fd) != 0) fail_for_errno(errno, location, name, "cannot write");
}

void check_appendable(std::string_view file_name, int location, const std::string& directory) {
  const std::string shown = cp437_to_utf8(file_name);
  if (file_name.empty() || !is_plain_file_name(file_name))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  const std::string name = find_existing_file(file_name, directory).value_or(shown);
  const std::string path = path_in(directory, name);
  const CheckedOpen file = open_regular(path, O_RDWR);
  if (file.fd >= 0) {
    ::close(file.fd);
    return;
  }
  if (file.not_regular)
    fail(failure_code::device_io_error, location, "cannot open " + name + ": not a regular file");
  if (file.error != ENOENT) fail_for_errno(file.error, location, name, "cannot open");
  if (name_is_taken(path))  // a link whose target is missing: never followed to create one
    fail(failure_code::file_not_found, location, "cannot open " + name + ": a dangling link");
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    fail_for_errno(errno, location, name, "cannot create");
}

namespace {

// A text file opened read-write for an append (created when missing).
struct OpenedForAppend {
  std::string name;  // file-system name
  std::string path;
  int fd = -1;
  bool created = false;
  off_t length = 0;
};

OpenedForAppend open_for_append(std::string_view file_name, int location,
                                const std::string& directory) {
  const std::string shown = cp437_to_utf8(file_name);
  if (file_name.empty() || !is_plain_file_name(file_name))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  OpenedForAppend opened;
  opened.name = find_existing_file(file_name, directory).value_or(shown);
  opened.path = path_in(directory, opened.name);
  CheckedOpen file = open_regular(opened.path, O_RDWR);
  if (file.fd < 0 && file.error == ENOENT) {
    // O_EXCL: a link whose target is missing is not followed to create a file elsewhere.
    file = open_regular(opened.path, O_RDWR | O_CREAT | O_EXCL, 0666);
    opened.created = file.fd >= 0;
  }
  if (file.not_regular)
    fail(failure_code::device_io_error, location,
         "cannot open " + opened.name + ": not a regular file");
  if (file.fd < 0) fail_for_errno(file.error, location, opened.name, "cannot open");
  opened.fd = file.fd;
  opened.length = file.info.st_size;
  return opened;
}

[[noreturn]] void refuse_hidden_append(const std::string& name, const TextEnd& end, int location) {
  fail(failure_code::device_io_error, location,
       name + " holds lines after its end-of-file marker (byte 0x1A at offset " +
           std::to_string(*end.marker) +
           "): no program would list a record added now, so nothing is stored");
}

// Bytes after the first 0x1A that an interrupted append may leave are kept, to put back
// when an append fails, up to this many (beyond them only hidden bytes are lost).
constexpr std::size_t kept_tail_bytes = 64 * 1024;

}  // namespace

void check_append_shown(std::string_view file_name, int location, const std::string& directory) {
  const std::optional<std::string> name = find_existing_file(file_name, directory);
  if (!name) return;
  const CheckedOpen file = open_regular(path_in(directory, *name), O_RDONLY);
  if (file.fd < 0) return;  // the append itself reports what keeps it from the file
  TextEnd end;
  const int error_number =
      find_text_end(static_cast<uint64_t>(file.info.st_size), reader_of(file.fd), end);
  ::close(file.fd);
  if (error_number != 0) fail_for_errno(error_number, location, *name, "cannot read");
  if (end.lines_after_marker) refuse_hidden_append(*name, end, location);
}

void append_text_line(std::string_view file_name, std::string_view line, int location,
                      const std::string& directory) {
  OpenedForAppend file = open_for_append(file_name, location, directory);
  const int fd = file.fd;
  TextEnd end;
  int error_number = find_text_end(static_cast<uint64_t>(file.length), reader_of(fd), end);
  if (error_number == 0 && end.lines_after_marker) {
    ::close(fd);
    refuse_hidden_append(file.name, end, location);
  }

  // Where the file starts to change: an unfinished last line is written over, else the
  // marker, else the end. What stands there is kept to put back if the append fails.
  const uint64_t first_changed =
      end.last_line_unfinished ? end.last_line_start : end.marker.value_or(end.file_bytes);
  std::string kept;
  bool all_kept = true;
  if (error_number == 0) {
    const uint64_t tail = end.file_bytes - first_changed;
    all_kept = tail <= kept_tail_bytes;
    error_number = reader_of(fd)(
        first_changed, static_cast<std::size_t>(std::min<uint64_t>(tail, kept_tail_bytes)), kept);
  }

  // Each step leaves a file whose readers see either the old lines or the old lines and
  // the new one: bytes after the marker are written and flushed first, and only then is
  // the marker overwritten, by the single byte that makes them part of the text.
  const auto write_flushed = [&](std::string_view bytes, uint64_t at) {
    if (error_number == 0) error_number = governed_write_at(fd, bytes, static_cast<off_t>(at));
    if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
  };
  // Puts `bytes` at `at` (where a marker stands): all but the first byte, the file cut
  // after them, flushed; then the first byte over the marker, flushed.
  const auto put_over_marker = [&](std::string_view bytes, uint64_t at) {
    if (error_number == 0)
      error_number = governed_write_at(fd, bytes.substr(1), static_cast<off_t>(at + 1));
    if (error_number == 0 && ::ftruncate(fd, static_cast<off_t>(at + bytes.size())) != 0)
      error_number = errno;
    if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
    write_flushed(bytes.substr(0, 1), at);
  };

  uint64_t at = end.marker.value_or(end.file_bytes);
  const std::string marker(1, end_of_file_marker);
  if (end.last_line_unfinished) {
    // The unfinished last line is hidden behind a marker of its own, then written over.
    at = end.last_line_start;
    write_flushed(marker, at);
  } else if (!end.marker) {
    // A file without a marker gets one at its end first.
    write_flushed(marker, at);
    if (error_number == 0 && file.created) error_number = flush_directory(directory);
  }
  if (!end.last_line_unfinished && end.last_line_open) {
    // A last line without a line end (edited by hand) gets one, so that the new line does
    // not run into it.
    put_over_marker("\r\n" + marker, at);
    at += 2;
  }
  std::string bytes(line);
  bytes += "\r\n";
  bytes += end_of_file_marker;
  put_over_marker(bytes, at);

  if (error_number != 0) {
    // Undo: the old bytes go back and the file is cut back to its former length (a file
    // this call created is removed). The first byte written over a marker is the last
    // write, so readers saw no change unless that byte reached the file.
    write_all_at(fd, kept, static_cast<off_t>(first_changed));
    if (all_kept && ::ftruncate(fd, file.length) == 0) ::fsync(fd);
    ::close(fd);
    if (file.created) ::unlink(file.path.c_str());
    fail_for_errno(error_number, location, file.name, "cannot write");
  }
  if (::close(fd) != 0) fail_for_errno(errno, location, file.name, "cannot write");
}

namespace {

[[noreturn]] void fail_path(std::string_view doing, const std::filesystem::path& path,
                            int error_number) {
  throw FileError(std::string(doing) + " " + path.string() + ": " + std::strerror(error_number));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      fail_path("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

std::string read_input_file(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail_path("cannot read", path, errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) fail_path("cannot read", path, errno);
  if (S_ISDIR(info.st_mode)) fail_path("cannot read", path, EISDIR);
  std::string bytes;
  if (const int error = read_up_to(file.fd, SIZE_MAX, bytes); error != 0)
    fail_path("cannot read", path, error);
  return bytes;
}

namespace {

// A Failure of the station files' layer as a FileError naming the path: its detail ends in
// the system's reason, after the file's name.
[[noreturn]] void fail_path_from(const std::filesystem::path& path, const Failure& failure) {
  const std::size_t reason = failure.detail.rfind(": ");
  throw FileError(
      "cannot write " + path.string() + ": " +
      (reason == std::string::npos ? failure.detail : failure.detail.substr(reason + 2)));
}

}  // namespace

PathOutput::PathOutput(PathOutput&& other) noexcept
    : path(std::move(other.path)),
      device_fd(std::exchange(other.device_fd, -1)),
      file(std::move(other.file)) {}

PathOutput& PathOutput::operator=(PathOutput&& other) noexcept {
  if (this != &other) {
    if (device_fd >= 0) ::close(device_fd);
    path = std::move(other.path);
    device_fd = std::exchange(other.device_fd, -1);
    file = std::move(other.file);
  }
  return *this;
}

PathOutput::~PathOutput() {
  if (device_fd >= 0) ::close(device_fd);
}

PathOutput begin_path_output(const std::filesystem::path& path) {
  PathOutput output;
  output.path = path;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) fail_path("cannot write", path, EISDIR);
    if (!S_ISREG(existing.st_mode)) {
      output.device_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (output.device_fd < 0) fail_path("cannot write", path, errno);
      return output;
    }
  }
  // The station files' replacement, for a name taken exactly as given.
  output.file.directory = path.has_parent_path() ? path.parent_path().string() : ".";
  output.file.target_name = path.filename().string();
  remove_abandoned_temporary_files(output.file.directory);
  try {
    begin_replacement_of_target(output.file, 0);
  } catch (const Failure& failure) {
    fail_path_from(path, failure);
  }
  return output;
}

void path_output_write(PathOutput& output, std::string_view bytes) {
  if (output.device_fd >= 0) {
    write_all(output.device_fd, bytes, output.path);
    return;
  }
  try {
    replacement_write(output.file, bytes, 0);
  } catch (const Failure& failure) {
    fail_path_from(output.path, failure);
  }
}

void path_output_flush(PathOutput& output) {
  if (output.device_fd >= 0) {
    const int fd = std::exchange(output.device_fd, -1);
    if (::close(fd) != 0) fail_path("cannot write", output.path, errno);
    return;
  }
  if (output.file.fd < 0) return;  // a device, already closed
  try {
    replacement_flush(output.file, 0);
  } catch (const Failure& failure) {
    fail_path_from(output.path, failure);
  }
}

void path_output_commit(PathOutput& output) {
  if (output.file.fd < 0) return;  // a device: written to directly
  try {
    replacement_rename(output.file, 0);
  } catch (const Failure& failure) {
    fail_path_from(output.path, failure);
  }
}

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  PathOutput output = begin_path_output(path);
  path_output_write(output, bytes);
  path_output_flush(output);
  path_output_commit(output);
}
