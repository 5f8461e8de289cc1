// Files of the current directory as the programs see them: typed names (CP437, matched
// ignoring case when no exact match exists), whole-file reads, safe replacement of a file
// through a temporary file, and appends that never disturb what is already stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A typed name that holds "/" or a NUL names no file of the current directory.
bool is_plain_file_name(std::string_view typed_cp437);

// The file-system (UTF-8) name of an existing file for a typed CP437 name: the exact
// name, or else the first name in byte order that matches it ignoring case; nothing when
// no file matches (or the name is not plain).
std::optional<std::string> find_existing_file(std::string_view typed_cp437);

// The whole contents of a typed name. Throws Failure at `location`: 52 for a name that is
// not plain, 53 when no file matches, otherwise the code for the system error.
std::string read_whole_file(std::string_view typed_cp437, int location);

// A file being written: the data go to a temporary file in the same directory, renamed
// over the target only by commit_replacement; if the writer is destroyed (or the program
// interrupted) first, the temporary file is removed and the target is as it was.
struct FileReplacement {
  std::string
      target_name;  // file-system name: an existing case-insensitive match, else the typed name
  std::string temp_name;
  int fd = -1;
  bool committed = false;
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  ~FileReplacement();
};

// Creates the temporary file for a typed name. Throws Failure at `location`: 64 for a name
// that is not plain (or empty), otherwise the code for the system error.
FileReplacement begin_replacement(std::string_view typed_cp437, int location);
void replacement_write(FileReplacement& file, std::string_view bytes, int location);
// Flushes to disk and renames the temporary file over the target.
void commit_replacement(FileReplacement& file, int location);

// Writes bytes into a typed name at `offset` (at most the file's length) in one write,
// creating a missing file; what stood after `offset` is cut off once the write is done.
// When the write fails, the bytes it overwrote are put back and the file is cut back to its
// former length (a file the call created is removed). Throws Failure at `location`: 64 for
// a name that is not plain (or empty), otherwise the code for the system error.
void append_at(std::string_view file_name, uint64_t offset, std::string_view bytes, int location);

// Seam for fault injection in tests: when set, every write of this layer fails with this
// errno (ENOSPC, EROFS, EIO ...) after the first half of its bytes has reached the file, as
// on a disk that fills up part way. 0 means no injected fault.
void set_injected_write_errno(int error_number);
