#include "common/text_file_end.h"

#include <algorithm>

namespace {

constexpr std::size_t chunk_bytes = 64 * 1024;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Calls `look` on each chunk of [from, to) in order until it returns true. Returns 0 or
// the errno.
int scan_forward(const ReadAt& read_at, std::uint64_t from, std::uint64_t to,
                 const std::function<bool(std::uint64_t offset, std::string_view bytes)>& look) {
  std::string chunk;
  for (std::uint64_t at = from; at < to;) {
    chunk.clear();
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, to - at));
    if (const int error = read_at(at, want, chunk); error != 0) return error;
    if (chunk.empty()) break;
    if (look(at, chunk)) break;
    at += chunk.size();
  }
  return 0;
}

}  // namespace

int find_text_end(std::uint64_t file_bytes, const ReadAt& read_at, TextEnd& end) {
  end = TextEnd{};
  end.file_bytes = file_bytes;
  end.text_bytes = file_bytes;
  int error = scan_forward(read_at, 0, file_bytes, [&](std::uint64_t at, std::string_view bytes) {
    const std::size_t found = bytes.find(end_of_file_marker);
    if (found == std::string_view::npos) return false;
    end.marker = at + found;
    end.text_bytes = at + found;
    return true;
  });
  if (error != 0) return error;

  // The last line: back from the end of the text, past its final line ends, to the line
  // end before it.
  std::string chunk;
  std::optional<std::uint64_t> content_end;  // the end of the last line's bytes
  for (std::uint64_t stop = end.text_bytes; stop > 0;) {
    const std::uint64_t from = stop - std::min<std::uint64_t>(chunk_bytes, stop);
    chunk.clear();
    if ((error = read_at(from, static_cast<std::size_t>(stop - from), chunk)) != 0) return error;
    std::size_t search_end = chunk.size();
    if (!content_end) {
      const std::size_t last_text = chunk.find_last_not_of("\r\n");
      if (last_text == std::string::npos) {
        stop = from;
        continue;
      }
      content_end = from + last_text + 1;
      search_end = last_text;
    }
    const std::size_t found =
        search_end == 0 ? std::string::npos : chunk.find_last_of("\r\n", search_end - 1);
    if (found != std::string::npos) {
      end.last_line_start = from + found + 1;
      break;
    }
    stop = from;
  }
  if (content_end) {
    end.last_line_open = *content_end == end.text_bytes;
    bool opened_quote = false, closed_quote = false, seen_text = false;
    error = scan_forward(read_at, end.last_line_start, *content_end,
                         [&](std::uint64_t, std::string_view bytes) {
                           for (const char c : bytes) {
                             if (c == '\0') {
                               end.last_line_unfinished = true;
                               return true;
                             }
                             if (!seen_text && (c == ' ' || c == '\t')) continue;
                             if (c == '"') {
                               if (!seen_text)
                                 opened_quote = true;
                               else if (opened_quote)
                                 closed_quote = true;
                             }
                             seen_text = true;
                           }
                           return false;
                         });
    if (error != 0) return error;
    if (opened_quote && !closed_quote) end.last_line_unfinished = true;
  }

  if (!end.marker) return 0;
  // After the marker: filler up to the end of its block, then only markers (a list padded
  // with them); or else at most the rest of one unfinished line, whose first byte the
  // marker stands on: no line end followed by more text, and no quoted text opening right
  // after the marker (that would be a whole record).
  const std::uint64_t block_end = (*end.marker / text_block_bytes + 1) * text_block_bytes;
  bool only_markers_beyond = true;
  error = scan_forward(read_at, std::min(block_end, file_bytes), file_bytes,
                       [&](std::uint64_t, std::string_view bytes) {
                         only_markers_beyond =
                             bytes.find_first_not_of(end_of_file_marker) == std::string_view::npos;
                         return !only_markers_beyond;
                       });
  if (error != 0 || only_markers_beyond) return error;
  bool after_line_end = false, first = true;
  return scan_forward(read_at, *end.marker + 1, file_bytes,
                      [&](std::uint64_t, std::string_view bytes) {
                        for (const char c : bytes) {
                          if (is_line_end(c)) {
                            after_line_end = true;
                          } else if (c != end_of_file_marker && c != '\0') {
                            if (after_line_end || (first && c == '"')) {
                              end.lines_after_marker = true;
                              return true;
                            }
                          }
                          first = false;
                        }
                        return false;
                      });
}

TextEnd text_end_of(std::string_view contents) {
  TextEnd end;
  find_text_end(
      contents.size(),
      [contents](std::uint64_t offset, std::size_t bytes, std::string& out) {
        if (offset < contents.size())
          out.assign(contents.substr(static_cast<std::size_t>(offset), bytes));
        return 0;
      },
      end);
  return end;
}
