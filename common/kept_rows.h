// The rows that scrolled off the top of the screen, kept in a compact form so that a
// person can look back at up to kept_rows_limit of them.
//
// A row is kept as its colour runs and its characters up to the last non-blank, the
// characters four bits each where they are digits, '.', ':', '-' or blanks (report rows are
// nearly all of these), a repeated character as one count, anything else as an escape and
// its byte. A report row then takes about 25 bytes instead of the 240 of its cells, so
// 10,000 rows cost about 250 kB, and keeping one costs a pass over its 80 cells. The rows
// are packed into chunks of 16 KiB; the oldest chunk is freed once all its rows are beyond
// the limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "common/screen_cell.h"

// The most rows kept of those that scrolled off the top; the oldest go first beyond it.
inline constexpr std::size_t kept_rows_limit = 10000;

// Rows packed one after the other; `ends[i]` is where row i's bytes end.
struct KeptRowChunk {
  static constexpr std::size_t byte_capacity = 16384;
  static constexpr std::size_t row_capacity = 1024;
  std::array<uint8_t, byte_capacity> bytes;  // left uninitialised: only used bytes are touched
  std::array<uint16_t, row_capacity> ends;
  std::size_t used_bytes = 0;
  std::size_t rows = 0;
};

struct KeptRows {
  std::deque<std::unique_ptr<KeptRowChunk>> chunks;
  std::size_t dropped = 0;              // rows of the first chunk already beyond the limit
  std::size_t count = 0;                // rows kept
  std::unique_ptr<KeptRowChunk> spare;  // a freed chunk, reused before a new one is made
  // The row last unpacked, so that reading a row cell by cell unpacks it once.
  mutable ScreenRow unpacked{};
  mutable std::size_t unpacked_index = static_cast<std::size_t>(-1);
};

// Keeps a row as the newest; beyond kept_rows_limit the oldest is dropped.
void keep_row(KeptRows& kept, const ScreenRow& row);
// Drops every kept row.
void clear_kept_rows(KeptRows& kept);
// Row `index`, 0 the oldest, as it was kept. The reference stays valid until the next call
// on these rows.
const ScreenRow& kept_row(const KeptRows& kept, std::size_t index);
// Packs the characters without the processor's vector instructions even where it has them
// (tests compare both ways), or with them again.
void use_portable_row_packing(bool portable);
