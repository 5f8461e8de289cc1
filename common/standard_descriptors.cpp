#include "common/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A descriptor on something that can be read but never written: /dev/null, or the root
// directory where /dev/null is missing (a bare chroot); -1 when neither opens.
int open_unwritable() {
  for (;;) {
    int fd = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (fd < 0 && errno != EINTR) fd = ::open("/", O_RDONLY | O_DIRECTORY);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

void open_standard_descriptors() {
  for (int wanted = 0; wanted <= 2; ++wanted) {
    if (::fcntl(wanted, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken by open(): `wanted`, since those below it are open.
    const int fd = open_unwritable();
    if (fd < 0) {
      // Nothing to stand in: ending here is safer than letting a station file become the
      // standard output. No message can be shown without a standard error.
      ::_exit(1);
    }
    if (fd != wanted) {
      ::dup2(fd, wanted);
      ::close(fd);
    }
  }
}
