// How a text file of the programs' convention ends: one 0x1A end-of-file marker after its
// last line (readers stop at the first), with arbitrary filler after the marker up to the
// next multiple of 128 bytes in files written in blocks; and what a file's end tells a
// reader (where its text stops, whether its last line was left unfinished) and a writer
// (where a line appended to it goes, or that none may go there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char end_of_file_marker = '\x1A';
// Files written in blocks of this many bytes carry filler after the marker up to a block's end.
inline constexpr std::uint64_t text_block_bytes = 128;

// What the end of a text file holds.
struct TextEnd {
  std::uint64_t file_bytes = 0;
  std::optional<std::uint64_t> marker;  // offset of the first 0x1A
  std::uint64_t text_bytes = 0;         // the text: everything before the first 0x1A
  // Where the last line that holds anything starts (the byte after the line end before
  // it, or 0).
  std::uint64_t last_line_start = 0;
  // The last line was left unfinished (a cut during a write, a program that stopped):
  // it holds a NUL byte, or it opens a quoted text that it never closes. Readers show the
  // text only up to its start, and an append writes over it.
  bool last_line_unfinished = false;
  // The last line ends without a line end (a hand-edited file): an appended line needs
  // one first.
  bool last_line_open = false;
  // Lines stand after the marker: beyond the marker's own 128-byte block there is
  // something other than 0x1A bytes, and it is more than the rest of one line that an
  // append did not finish (a complete line, or a quoted text right after the marker).
  // No reader would show a line appended there, and one appended at the marker would
  // overwrite them: such a file is not appended to.
  bool lines_after_marker = false;

  // The text a reader shows: up to an unfinished last line.
  std::uint64_t shown_bytes() const { return last_line_unfinished ? last_line_start : text_bytes; }
};

// Reads `bytes` bytes at `offset` into `out` (fewer only at the end of the file); returns 0
// or the errno.
using ReadAt = std::function<int(std::uint64_t offset, std::size_t bytes, std::string& out)>;

// The end of a file of `file_bytes` bytes read through `read_at`, a bounded number of bytes
// at a time. Returns 0 or the errno of a failed read.
int find_text_end(std::uint64_t file_bytes, const ReadAt& read_at, TextEnd& end);
// The same for a file's whole contents in memory.
TextEnd text_end_of(std::string_view contents);
