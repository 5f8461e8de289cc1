/*
 * Writes and reads tab-separated lines whose fields may hold tabs, line ends and backslashes
 * themselves. Escaping turns those characters into two-character sequences, so a raw tab in a line
 * is a separator and nothing else. Lines are read back either whole or one field at a time through
 * a cursor that the caller keeps between calls, and both ways reject an unknown escape. Numbers go
 * through to_chars and from_chars, which do not consult the locale.
 */
#include "tools/databases/index_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string escaped_field(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::vector<std::string>> split_fields(std::string_view line) {
  std::vector<std::string> fields;
  // A tab inside a field is written as backslash and t, so the raw tabs plus one give the exact
  // number of fields.
  fields.reserve(static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
  // The first field exists before anything is read: an empty line gives one empty field, and a
  // line ending in a tab gives an empty last one.
  fields.emplace_back();
  std::size_t i = 0;
  while (i < line.size()) {
    // A run of plain characters at once, then the tab or the escape that ends it.
    const std::size_t end = std::min(line.find_first_of("\t\\", i), line.size());
    fields.back().append(line.substr(i, end - i));
    if (end == line.size()) break;
    i = end + 1;
    if (line[end] == '\t') {
      fields.emplace_back();
      continue;
    }
    // A backslash that ends the line has nothing to escape, so the whole line is rejected.
    if (i == line.size()) return std::nullopt;
    switch (line[i++]) {
      case '\\':
        fields.back() += '\\';
        break;
      case 't':
        fields.back() += '\t';
        break;
      case 'n':
        fields.back() += '\n';
        break;
      case 'r':
        fields.back() += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return fields;
}

bool next_field(FieldCursor& cursor, std::string& field) {
  if (cursor.done) return false;
  field.clear();
  std::string_view& line = cursor.rest;
  while (true) {
    // A run of plain characters at once, then the tab or the escape that ends it.
    std::size_t end = 0;
    while (end < line.size() && line[end] != '\t' && line[end] != '\\') ++end;
    field.append(line.substr(0, end));
    if (end == line.size()) {
      // The last field is still delivered with true; the call after it returns false with damaged
      // unset.
      cursor.done = true;
      return true;
    }
    const char stop = line[end];
    line.remove_prefix(end + 1);
    if (stop == '\t') return true;
    if (line.empty()) break;
    const char escaped = line.front();
    line.remove_prefix(1);
    if (escaped == '\\') {
      field += '\\';
    } else if (escaped == 't') {
      field += '\t';
    } else if (escaped == 'n') {
      field += '\n';
    } else if (escaped == 'r') {
      field += '\r';
    } else {
      break;
    }
  }
  // Reached by an unknown escape or a backslash at the end of the line; field then holds only the
  // part before it.
  cursor.done = cursor.damaged = true;
  return false;
}

std::string exact_number(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the text ends at result.ptr.
  return std::string(text, result.ptr);
}

std::optional<double> read_exact_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use and accepts "inf" and "nan", hence the
  // checks on the end and on finiteness: "1.5x" gives nothing.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<long long> read_integer(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
  return value;
}
