// Files of the current directory as the programs see them: typed names (CP437, matched
// ignoring case when no exact match exists), whole-file reads, safe replacement of a file
// through a temporary file, and appends that never disturb what is already stored.
#include "common/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "common/cp437.h"
#include "common/failure.h"

namespace {

int injected_write_errno = 0;

[[noreturn]] void fail_for_errno(int error_number, int location, const std::string& name,
                                 const char* action) {
  fail(failure_code_for_errno(error_number), location,
       std::string(action) + " " + name + ": " + std::strerror(error_number));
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
// data, and a pipe or a device (a link to /dev/zero, say) would keep a whole-file read
// waiting or growing for ever, so such names count as no file.
bool names_a_file(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long longest_name_bytes() {
  const long limit = ::pathconf(".", _PC_NAME_MAX);
  return limit > 0 ? limit : NAME_MAX;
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
  if (injected_write_errno != 0) {
    const int partial = write_all_at(fd, bytes.substr(0, bytes.size() / 2), offset);
    return partial != 0 ? partial : injected_write_errno;
  }
  return write_all_at(fd, bytes, offset);
}

// Closes the temporary file and, unless it was renamed over its target, removes it.
void abandon_replacement(FileReplacement& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.committed && !file.temp_name.empty()) ::unlink(file.temp_name.c_str());
  file.temp_name.clear();
}

}  // namespace

void set_injected_write_errno(int error_number) { injected_write_errno = error_number; }

bool is_plain_file_name(std::string_view typed_cp437) {
  return typed_cp437.find('/') == std::string_view::npos &&
         typed_cp437.find('\0') == std::string_view::npos;
}

std::optional<std::string> find_existing_file(std::string_view typed_cp437) {
  if (typed_cp437.empty() || !is_plain_file_name(typed_cp437)) return std::nullopt;
  const std::string exact = cp437_to_utf8(typed_cp437);
  if (names_a_file(exact)) return exact;
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(directory)) {
    if (same_ignoring_case(entry->d_name, exact)) matches.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(matches.begin(), matches.end());  // byte order
  for (const std::string& name : matches)
    if (names_a_file(name)) return name;
  return std::nullopt;
}

std::string read_whole_file(std::string_view typed_cp437, int location) {
  const std::string shown = cp437_to_utf8(typed_cp437);
  if (!is_plain_file_name(typed_cp437))
    fail(failure_code::bad_file_number, location, "malformed file name " + shown);
  const std::optional<std::string> name = find_existing_file(typed_cp437);
  if (!name) fail(failure_code::file_not_found, location, "no file named " + shown);
  const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_for_errno(errno, location, *name, "cannot open");
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      fail_for_errno(error_number, location, *name, "cannot read");
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contents;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_name(std::move(other.target_name)),
      temp_name(std::move(other.temp_name)),
      fd(std::exchange(other.fd, -1)),
      committed(std::exchange(other.committed, true)) {
  other.temp_name.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon_replacement(*this);
    target_name = std::move(other.target_name);
    temp_name = std::move(other.temp_name);
    fd = std::exchange(other.fd, -1);
    committed = std::exchange(other.committed, true);
    other.temp_name.clear();
  }
  return *this;
}

FileReplacement::~FileReplacement() { abandon_replacement(*this); }

FileReplacement begin_replacement(std::string_view typed_cp437, int location) {
  const std::string shown = cp437_to_utf8(typed_cp437);
  if (typed_cp437.empty() || !is_plain_file_name(typed_cp437))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  if (static_cast<long>(shown.size()) > longest_name_bytes())
    fail_for_errno(ENAMETOOLONG, location, shown, "cannot create");

  FileReplacement file;
  const std::optional<std::string> existing = find_existing_file(typed_cp437);
  file.target_name = existing.value_or(shown);

  // The new file gets the mode of the file it replaces, or that of a newly created file.
  mode_t mode = 0666;
  struct stat info {};
  if (::stat(file.target_name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail_for_errno(EISDIR, location, file.target_name, "cannot create");
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  std::string temp = "./.velmar-XXXXXX";
  file.fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (file.fd < 0) fail_for_errno(errno, location, file.target_name, "cannot create");
  file.temp_name = temp;
  ::fchmod(file.fd, mode);
  return file;
}

void replacement_write(FileReplacement& file, std::string_view bytes, int location) {
  if (file.fd < 0) fail(failure_code::bad_file_number, location, "file is not open");
  const off_t end = ::lseek(file.fd, 0, SEEK_END);
  const int error_number = governed_write_at(file.fd, bytes, end < 0 ? 0 : end);
  if (error_number != 0) fail_for_errno(error_number, location, file.target_name, "cannot write");
}

void commit_replacement(FileReplacement& file, int location) {
  if (file.fd < 0) fail(failure_code::bad_file_number, location, "file is not open");
  if (::fsync(file.fd) != 0) fail_for_errno(errno, location, file.target_name, "cannot write");
  const int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0) fail_for_errno(errno, location, file.target_name, "cannot write");
  if (::rename(file.temp_name.c_str(), file.target_name.c_str()) != 0)
    fail_for_errno(errno, location, file.target_name, "cannot replace");
  file.committed = true;
  file.temp_name.clear();
}

void append_at(std::string_view file_name, uint64_t offset, std::string_view bytes, int location) {
  const std::string shown = cp437_to_utf8(file_name);
  if (file_name.empty() || !is_plain_file_name(file_name))
    fail(failure_code::bad_file_name, location, "bad file name " + shown);
  const std::optional<std::string> existing = find_existing_file(file_name);
  const std::string name = existing.value_or(shown);
  bool created = false;
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  if (fd < 0) fail_for_errno(errno, location, name, "cannot open");

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error_number = errno;
    ::close(fd);
    fail_for_errno(error_number, location, name, "cannot open");
  }
  const off_t former_length = info.st_size;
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
  if (error_number == 0 && ::fdatasync(fd) != 0) error_number = errno;
  if (error_number != 0) {
    // Undo: the old bytes go back (they need no new space) and the file is cut back to
    // its former length; a file this call created is removed again.
    write_all_at(fd, overwritten, start);
    if (::ftruncate(fd, former_length) == 0) ::fdatasync(fd);
    ::close(fd);
    if (created) ::unlink(name.c_str());
    fail_for_errno(error_number, location, name, "cannot write");
  }
  if (::close(fd) != 0) fail_for_errno(errno, location, name, "cannot write");
}
