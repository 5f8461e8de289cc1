// Reading the printer stream file and writing the PDF through a temporary file.
#include "tools/velprint/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void fail(std::string_view doing, const std::filesystem::path& path,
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
      fail("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(wrote);
  }
}

// A device or pipe named as the output (/dev/stdout, a printer's device) is written to; it
// is not a stored file that a rename could replace.
void write_to_device(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor device{::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
  if (device.fd < 0) fail("cannot write", path, errno);
  write_all(device.fd, bytes, path);
  const int fd = device.fd;
  device.fd = -1;
  if (::close(fd) != 0) fail("cannot write", path, errno);
}

}  // namespace

std::string read_input_file(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail("cannot read", path, errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) fail("cannot read", path, errno);
  if (S_ISDIR(info.st_mode)) fail("cannot read", path, EISDIR);
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    write_to_device(path, bytes);
    return;
  }
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::string temp_name = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
  Descriptor temp{::mkstemp(temp_name.data())};
  if (temp.fd < 0) fail("cannot write", path, errno);
  bool committed = false;
  struct RemoveUnlessCommitted {
    const std::string& name;
    const bool& committed;
    ~RemoveUnlessCommitted() {
      if (!committed) ::unlink(name.c_str());
    }
  } cleanup{temp_name, committed};

  // The new file gets the permissions of a newly created one (0666 less the umask), not
  // the private ones of a temporary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(temp.fd, 0666 & ~mask) != 0) fail("cannot write", path, errno);

  write_all(temp.fd, bytes, path);
  if (::fsync(temp.fd) != 0) fail("cannot write", path, errno);
  const int fd = temp.fd;
  temp.fd = -1;
  if (::close(fd) != 0) fail("cannot write", path, errno);
  if (::rename(temp_name.c_str(), path.c_str()) != 0) fail("cannot write", path, errno);
  committed = true;
}
