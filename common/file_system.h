// Files of a station directory as the programs see them: typed names (CP437, matched
// ignoring case when no exact match exists), reads of whole files or of their first bytes,
// safe replacement of a file through a temporary file, and appends that never disturb what
// is already stored. Only regular files (or links whose final target is one) are read or
// written: every file is opened with O_NOCTTY and O_NONBLOCK, so that a FIFO or a terminal
// under a station file's name never blocks or takes the program over, and what it is is
// checked on the opened descriptor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A typed name that holds "/" or a NUL names no file of the current directory.
bool is_plain_file_name(std::string_view typed_cp437);

// The file-system (UTF-8) name of an existing regular file for a typed CP437 name in
// `directory`: the exact name, or else the first name in byte order that matches it
// ignoring case; nothing when no file matches (or the name is not plain).
std::optional<std::string> find_existing_file(std::string_view typed_cp437,
                                              const std::string& directory = ".");

// The whole contents of a typed name. Throws Failure at `location`: 52 for a name that is
// not plain, 53 when no regular file matches, otherwise the code for the system error.
std::string read_whole_file(std::string_view typed_cp437, int location);

// Reads a text file of the programs' convention (text_file_end.h) without holding it
// whole: `take` receives the text a reader shows (up to the first 0x1A, without an
// unfinished last line) in order, in pieces of at most 64 KiB. Fails as read_whole_file
// does.
void read_shown_text(std::string_view typed_cp437, int location,
                     const std::function<void(std::string_view)>& take,
                     const std::string& directory = ".");

// The first bytes of a file, for readers that need only what its items hold: at most
// `limit` bytes, and the file's whole length. Fails as read_whole_file does.
struct FilePrefix {
  std::string bytes;
  uint64_t file_bytes = 0;
};
FilePrefix read_file_prefix(std::string_view typed_cp437, std::size_t limit, int location,
                            const std::string& directory = ".");

// A file being written: the data go to a temporary file in the same directory, renamed
// over the target only when the write is committed (by commit_replacement, or by the store
// transaction of station_store.h); if the writer is destroyed (or the program interrupted)
// first, the temporary file is removed and the target is as it was.
struct FileReplacement {
  std::string directory = ".";
  std::string typed_name;  // CP437, as typed
  std::string
      target_name;  // file-system name: an existing case-insensitive match, else the typed name
  std::string temp_name;  // file-system name within `directory`
  int fd = -1;
  bool committed = false;
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  ~FileReplacement();
};

// Creates the temporary file for a typed name, with the mode the file will have. Throws
// Failure at `location`: 64 for a name that is not plain (or empty), 57 for a name that
// holds something other than a regular file (a directory, a device, a FIFO, a link to
// one), otherwise the code for the system error.
FileReplacement begin_replacement(std::string_view typed_cp437, int location,
                                  const std::string& directory = ".");
void replacement_write(FileReplacement& file, std::string_view bytes, int location);
// Flushes the temporary file to disk; the first step of every commit.
void replacement_flush(FileReplacement& file, int location);
// Renames the flushed temporary file over its target (which is checked again: a name that
// now holds something other than a regular file is failure 57) and flushes the directory,
// so that the new file is on disk under its name. The file gets the permission bits of the
// file it replaces, without setuid, setgid and sticky, or those of a newly created file.
void replacement_rename(FileReplacement& file, int location);
// Flushes, then renames: a replacement of a file that no list names.
void commit_replacement(FileReplacement& file, int location);

// Writes bytes into a typed name at `offset` (at most the file's length) in one write,
// creating a missing file; what stood after `offset` is cut off once the write is done,
// and the file is flushed to disk (its directory too when the call created it).
// When the write fails, the bytes it overwrote are put back and the file is cut back to its
// former length (a file the call created is removed). Throws Failure at `location`: 64 for
// a name that is not plain (or empty), 57 for a name that holds something other than a
// regular file, otherwise the code for the system error.
void append_at(std::string_view file_name, uint64_t offset, std::string_view bytes, int location,
               const std::string& directory = ".");

// Throws the Failure that append_at would meet in opening the file: 64 for a name that is
// not plain, 57 for a name that holds something other than a regular file, the code for
// the system error when it cannot be opened for writing (or, when missing, cannot be
// created because the directory cannot be written).
void check_appendable(std::string_view file_name, int location, const std::string& directory = ".");

// Appends a line to a text file of the programs' convention (CR LF line ends, one 0x1A
// after the last line; text_file_end.h): at the file's first 0x1A (overwriting it and what
// follows it), over an unfinished last line, or at the end of a file without a marker
// (which gets one first); a line end first when the last line has none; then `line`,
// CR LF and 0x1A. Ordered so that a cut at any moment leaves the file with the whole new
// line or without it: the bytes after the marker are written and flushed before the one
// byte over the marker. A failed append is undone. Throws Failure at `location` as
// append_at does, and 57 for a file that holds lines after its first marker (no reader
// would show the line).
void append_text_line(std::string_view file_name, std::string_view line, int location,
                      const std::string& directory = ".");

// Throws the Failure 57 that append_text_line meets in a file that holds lines after its
// first marker; nothing for a missing file or one that cannot be opened (the append
// reports those).
void check_append_shown(std::string_view file_name, int location,
                        const std::string& directory = ".");

// Removes the temporary files of begin_replacement's naming in `directory` that no live
// process holds: those left by a program that died without its way out (a power cut,
// SIGKILL). A file made in the last `temporary_grace_seconds` is left (its maker may not
// hold it yet). Called by a store under the directory's lock.
inline constexpr long temporary_grace_seconds = 10;
void remove_abandoned_temporary_files(const std::string& directory);

// Flushes a directory's entries to disk (after a rename or a file's creation in it).
// Returns 0 or the errno.
int flush_directory(const std::string& directory);

// Seam for fault injection in tests: when set, every write of this layer after the first
// `writes_before` fails with this errno (ENOSPC, EROFS, EIO ...) once the first half of its
// bytes has reached the file, as on a disk that fills up part way. 0 means no injected
// fault.
void set_injected_write_errno(int error_number, int writes_before = 0);

// Files named by a path anywhere (velprint's input and output), not station files.

// A file that cannot be read or written; what() names the file and the system's reason.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole file, byte for byte (a pipe such as /dev/stdin is read to its end). Throws
// FileError; a directory cannot be read.
std::string read_input_file(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the directory of `path` and renames it over `path`
// once every byte is on disk (the directory flushed too); on any failure the temporary file
// is removed and `path` is as it was. A device or pipe named as the output (/dev/stdout, a
// printer's device) is written to instead. Throws FileError.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

// replace_file in steps, for an output written in parts as it is made: begun (the temporary
// file made, after the folder's abandoned temporary files of the programs' naming are
// removed by the store's rule, remove_abandoned_temporary_files), written, flushed, and
// renamed over its path only when committed. Destroyed uncommitted, it removes its temporary
// file and the path is as it was. A device or pipe named as the output is written to
// directly (it cannot be kept as it was). Every step throws FileError.
struct PathOutput {
  std::filesystem::path path;
  int device_fd = -1;    // a device or pipe
  FileReplacement file;  // otherwise
  PathOutput() = default;
  PathOutput(const PathOutput&) = delete;
  PathOutput& operator=(const PathOutput&) = delete;
  PathOutput(PathOutput&& other) noexcept;
  PathOutput& operator=(PathOutput&& other) noexcept;
  ~PathOutput();
};
PathOutput begin_path_output(const std::filesystem::path& path);
void path_output_write(PathOutput& output, std::string_view bytes);
// Every byte on disk (a device: closed); the step before every output of a set is renamed.
void path_output_flush(PathOutput& output);
// Renames the flushed temporary file over the path.
void path_output_commit(PathOutput& output);
