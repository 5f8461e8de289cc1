// The Epson ESC/P commands a printer stream may hold, kept as a table of how long each one
// is, so that a reader can step over a command and its parameters without printing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr uint8_t escape_byte = 27;

// How a command's length follows from its bytes (after ESC and the command byte).
enum class EscpShape : uint8_t {
  fixed,          // `fixed_bytes` parameter bytes
  page_length,    // ESC C n; n = 0 selects inches and one more byte follows (ESC C NUL m)
  nul_list,       // `fixed_bytes` bytes, then values up to a NUL (tab stops); at most 32
  counted_dots,   // ESC K/L/Y/Z n1 n2, then n1 + 256·n2 bytes of dot columns
  bit_image,      // ESC * m n1 n2, then (n1 + 256·n2) columns of 1, 3 or 6 bytes by mode m
  nine_pin_dots,  // ESC ^ m n1 n2, then (n1 + 256·n2) columns of 2 bytes
  extended,       // ESC ( c nL nH, then nL + 256·nH bytes (the ESC/P2 "ESC (" family)
};

struct EscpCommand {
  uint8_t code;  // the byte after ESC
  EscpShape shape;
  uint8_t fixed_bytes;
  std::string_view name;  // for messages
};

// The result of measuring the sequence that starts at an ESC byte.
struct EscpSequence {
  enum class Status : uint8_t {
    complete,  // `length` bytes from the ESC make up the command
    cut,       // the stream ends before the command does; `length` = the bytes that are left
    unknown,   // no command of the table has this byte; `length` = 2 (ESC and the byte)
  };
  Status status = Status::complete;
  std::size_t length = 0;
  const EscpCommand* command = nullptr;  // null when unknown, or when the stream ends at the ESC
};

// The command of the table for a byte after ESC, or null.
const EscpCommand* find_escp_command(uint8_t code);

// Measures the sequence at the start of `bytes` (bytes[0] is ESC).
EscpSequence measure_escp_sequence(std::string_view bytes);
