// ext4_shutdown MOUNTPOINT: cuts an ext4 file system off at once, as a power cut would:
// nothing more reaches the disk, not even the journal's pending blocks (the shutdown
// ioctl with EXT4_GOING_FLAGS_NOLOGFLUSH). What was flushed before is what a remount finds.
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef EXT4_IOC_SHUTDOWN
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif
#ifndef EXT4_GOING_FLAGS_NOLOGFLUSH
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ext4_shutdown MOUNTPOINT\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    std::fprintf(stderr, "ext4_shutdown: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  __u32 flags = EXT4_GOING_FLAGS_NOLOGFLUSH;
  if (::ioctl(fd, EXT4_IOC_SHUTDOWN, &flags) != 0) {
    std::fprintf(stderr, "ext4_shutdown: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  ::close(fd);
  return 0;
}
