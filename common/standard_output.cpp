/*
 * Sends bytes to descriptor 1 and remembers the first error for the whole process, which stops
 * later writes and decides the exit status. StandardOutputBuffer gathers stream output and passes
 * it on when full, flushed or destroyed, so it must be flushed before finish_standard_output for
 * its errors to count.
 */
#include "common/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
int first_output_errno = 0;
}  // namespace

bool write_standard_output(std::string_view bytes) {
  std::size_t done = 0;
  while (first_output_errno == 0 && done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO is recorded to keep the value nonzero.
      first_output_errno = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return first_output_errno == 0;
}

int finish_standard_output(const char* program_name, int status) {
  if (first_output_errno == 0) return status;
  if (first_output_errno != EPIPE)
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", program_name,
                 std::strerror(first_output_errno));
  return status == 0 ? 1 : status;
}

StandardOutputBuffer::StandardOutputBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }

StandardOutputBuffer::~StandardOutputBuffer() { sync(); }

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type ch) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int StandardOutputBuffer::sync() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied whatever the write returns, so pending bytes are dropped after a
  // failure.
  setp(buffer_, buffer_ + sizeof buffer_);
  return write_standard_output(pending) ? 0 : -1;
}
