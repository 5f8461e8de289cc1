#include "common/headless_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/stop_signals.h"

namespace {
// How long one wait for input lasts before the stop signal is looked at again; it covers
// a signal that arrives just before poll() starts to wait.
constexpr int signal_check_ms = 100;

// Fills the buffer; false at the end of the input.
bool refill(HeadlessInput& input) {
  while (true) {
    throw_if_stop_signal();
    pollfd waiting{input.fd, POLLIN, 0};
    int ready = poll(&waiting, 1, signal_check_ms);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    ssize_t got = read(input.fd, input.buffer.data(), input.buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    input.buffered = static_cast<std::size_t>(got);
    input.next = 0;
    return true;
  }
}
}  // namespace

Key headless_wait_key(HeadlessInput& input) {
  while (true) {
    if (input.next == input.buffered) {
      if (input.ended || !refill(input)) {
        input.ended = true;
        throw InputEnded();
      }
    }
    unsigned char byte = input.buffer[input.next++];
    if (std::optional<Key> key = headless_decode_byte(input.decoder, byte)) return *key;
  }
}

ConsoleIo headless_console_io(HeadlessInput& input) {
  ConsoleIo io;
  io.wait_key = [&input] { return headless_wait_key(input); };
  io.poll_key = []() -> std::optional<Key> {
    throw_if_stop_signal();
    return std::nullopt;
  };
  io.show = [](const Screen&, bool) {};
  return io;
}

std::string headless_screen_text(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen_rows; ++row) {
    text += screen_row_text(screen, row);
    text += '\n';
  }
  return text;
}
