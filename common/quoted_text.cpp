#include "common/quoted_text.h"

std::string quoted_file_text(std::string_view content) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string quoted;
  const std::size_t shown = content.size() < quoted_text_limit ? content.size() : quoted_text_limit;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto byte = static_cast<unsigned char>(content[i]);
    // The backslash is escaped too, so that a quoted "\x1B" always means the byte.
    if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
      quoted += static_cast<char>(byte);
    } else {
      quoted += "\\x";
      quoted += hex_digits[byte >> 4];
      quoted += hex_digits[byte & 0x0F];
    }
  }
  if (content.size() > shown) quoted += "...";
  return quoted;
}
