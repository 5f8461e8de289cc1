// The fields of the index's lines (and of the database check's report): tab-separated,
// with a tab, a line end or a backslash inside a field escaped, and numbers written so
// that they read back exactly, whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `text` with "\\", "\t", "\n" and "\r" written as backslash sequences.
std::string escaped_field(const std::string& text);
// The fields of one line, unescaped; nothing when an escape is not one of ours.
std::optional<std::vector<std::string>> split_fields(std::string_view line);
// The fields of one line read one at a time, without a vector of them: `next_field` puts
// the next field, unescaped, into `field` (its old text replaced) and is false once the line's
// last field was read or at an escape that is not ours (then `damaged` is set).
struct FieldCursor {
  std::string_view rest;
  bool done = false;
  bool damaged = false;
};
bool next_field(FieldCursor& cursor, std::string& field);
// The shortest decimal that reads back as `value` (std::to_chars).
std::string exact_number(double value);
// A whole field read as a finite number, or an integer in int's range; nothing otherwise.
std::optional<double> read_exact_number(std::string_view text);
std::optional<long long> read_integer(std::string_view text);
