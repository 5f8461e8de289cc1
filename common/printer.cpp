#include "common/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "common/locations.h"
#include "common/print_zone.h"
#include "common/stop_signals.h"

namespace {

inline constexpr int printer_columns = 80;
inline constexpr std::string_view line_end = "\r\n";

// A printer that cannot take the output: 61 when the disk under a printer file is full,
// 25 (device fault) for anything else.
[[noreturn]] void printer_failure(Printer& printer, int fallback_location, int error_number,
                                  std::string_view doing) {
  int code = error_number == ENOSPC ? failure_code::disk_full : failure_code::device_fault;
  int location = printer.location != 0 ? printer.location : fallback_location;
  std::string detail = "printer " + printer.path + ": " + std::string(doing);
  if (error_number != 0) detail += ": " + std::string(std::strerror(error_number));
  if (printer.stream != nullptr) {
    // The stream is given up: what it still buffers cannot reach the printer either.
    std::fclose(printer.stream);
    printer.stream = nullptr;
  }
  fail(code, location, detail);
}

// How long the printer's open waits between two looks for a reader of a FIFO printer.
constexpr int reader_wait_ms = 50;

// Opens the printer for appending. A FIFO without a reader (a print spooler not yet
// listening) is waited for without blocking in open(), so that a stop signal that comes
// meanwhile ends the program (Interrupted) instead of failing the printer.
void ensure_open(Printer& printer) {
  if (printer.stream != nullptr) return;
  int fd = -1;
  for (;;) {
    throw_if_stop_signal();
    fd = ::open(printer.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    if (errno == EINTR) continue;
    if (errno == ENXIO) {  // a FIFO that no one reads yet
      ::poll(nullptr, 0, reader_wait_ms);
      continue;
    }
    printer_failure(printer, location::printer_open, errno, "cannot open");
  }
  // From here on the writes wait as writes to a printer do.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  printer.stream = ::fdopen(fd, "ab");
  if (printer.stream == nullptr) {
    const int error_number = errno;
    ::close(fd);
    printer_failure(printer, location::printer_open, error_number, "cannot open");
  }
}

void write_bytes(Printer& printer, std::string_view bytes) {
  ensure_open(printer);
  if (bytes.empty()) return;
  errno = 0;
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), printer.stream);
  if (written != bytes.size() || std::ferror(printer.stream)) {
    printer_failure(printer, location::printer_write, errno, "cannot write");
  }
}

// Appends the blanks that take `column` up to `target` (target > column).
void append_blanks(std::string& out, int& column, int target) {
  if (column >= target) return;
  out.append(static_cast<std::size_t>(target - column), ' ');
  column = target;
}

}  // namespace

void printer_begin(Printer& printer, int location) { printer.location = location; }

void printer_print(Printer& printer, std::string_view item) {
  if (item.empty()) return;
  int column = printer.column;
  if (item_starts_new_line(column, item.size(), printer_columns)) {
    write_bytes(printer, line_end);
    column = 1;
  }
  // A long item goes on at the start of the next line instead of passing column 80: the
  // item is written a line's worth at a time.
  while (!item.empty()) {
    if (column > printer_columns) {
      write_bytes(printer, line_end);
      column = 1;
    }
    const std::size_t count =
        std::min(static_cast<std::size_t>(printer_columns - column + 1), item.size());
    write_bytes(printer, item.substr(0, count));
    column += static_cast<int>(count);
    item.remove_prefix(count);
  }
  printer.column = column;
}

void printer_newline(Printer& printer) {
  write_bytes(printer, line_end);
  printer.column = 1;
}

void printer_next_zone(Printer& printer) {
  const int target = next_zone_column(printer.column);
  if (target == 0) {
    printer_newline(printer);
    return;
  }
  int column = printer.column;
  std::string out;
  append_blanks(out, column, target);
  write_bytes(printer, out);
  printer.column = column;
}

void printer_move_to_column(Printer& printer, int column) {
  int target = std::clamp(column, 1, printer_columns);
  std::string out;
  int at = printer.column;
  if (at > target) {
    out += line_end;
    at = 1;
  }
  append_blanks(out, at, target);
  write_bytes(printer, out);
  printer.column = at;
}

void printer_raw(Printer& printer, std::string_view bytes) { write_bytes(printer, bytes); }

void printer_form_feed(Printer& printer) {
  write_bytes(printer, "\f\r\n");
  printer.column = 1;
}

void printer_flush(Printer& printer) {
  if (printer.stream == nullptr) return;
  errno = 0;
  if (std::fflush(printer.stream) != 0 || std::ferror(printer.stream)) {
    printer_failure(printer, location::printer_write, errno, "cannot write");
  }
}

void printer_close(Printer& printer) {
  if (printer.stream == nullptr) return;
  printer_flush(printer);
  std::FILE* stream = printer.stream;
  printer.stream = nullptr;
  errno = 0;
  if (std::fclose(stream) != 0)
    printer_failure(printer, location::printer_write, errno, "cannot close");
}
