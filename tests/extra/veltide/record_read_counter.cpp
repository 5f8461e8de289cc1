// A library preloaded into veltide by the index test: it notes every full record read
// (libtcd's read_tide_record) as "pid parent-pid record" lines in the file
// VELMAR_RECORD_READS names, and passes the read on to libtcd.
#include <dlfcn.h>
#include <fcntl.h>
#include <tcd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" NV_INT32 read_tide_record(NV_INT32 num, TIDE_RECORD* record) {
  using Reader = NV_INT32 (*)(NV_INT32, TIDE_RECORD*);
  static const Reader libtcd_reader =
      reinterpret_cast<Reader>(dlsym(RTLD_NEXT, "read_tide_record"));
  if (const char* file = std::getenv("VELMAR_RECORD_READS")) {
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char line[64];
      const int length = std::snprintf(line, sizeof line, "%d %d %d\n", static_cast<int>(getpid()),
                                       static_cast<int>(getppid()), static_cast<int>(num));
      if (length > 0) (void)!write(fd, line, static_cast<std::size_t>(length));
      close(fd);
    }
  }
  return libtcd_reader(num, record);
}
