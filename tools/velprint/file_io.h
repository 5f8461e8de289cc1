// Reading the printer stream file and writing the PDF without ever leaving a half-written
// file where a good one stood.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that cannot be read or written; what() names the file and the system's reason.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole file, byte for byte. Throws FileError.
std::string read_input_file(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the directory of `path` and renames it over `path`
// once every byte is on disk; on any failure the temporary file is removed and `path` is
// as it was. Throws FileError.
void replace_file(const std::filesystem::path& path, std::string_view bytes);
