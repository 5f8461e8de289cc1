// Tests of the file layer: typed names, replacement through a temporary file, appends.
#include "common/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "common/failure.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Collected in a set because a directory is listed in no fixed order. Subdirectories are included,
// and so would be a temporary file left behind, which is what the replacement tests look for.
std::set<std::string> directory_names() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}

// The failure code of `action`, or -1 when it does not fail.
template <typename Action>
int failure_code_of(Action action) {
  // Only Failure is caught; another exception leaves the helper and fails the test that called it.
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return -1;
}

// Makes file writes fail with the given errno for as long as the object lives. The destructor sets
// 0 again on every way out of the scope, since the setting would otherwise carry over into later
// writes.
struct InjectedWriteError {
  explicit InjectedWriteError(int error_number) { set_injected_write_errno(error_number); }
  ~InjectedWriteError() { set_injected_write_errno(0); }
};

// Needs a case-sensitive file system, as the three names differ in case alone. 'O' (0x4F) sorts
// before 'o' (0x6F), so "FOO.tid" wins wherever no exact match exists. "./Foo.TID" finds nothing
// although that path exists: the argument is matched as a bare name.
TEST(FindExistingFile, ExactNameFirstElseFirstCaseInsensitiveMatchInByteOrder) {
  ScratchDirectory scratch;
  write_file_bytes("Foo.TID", "a");
  write_file_bytes("FOO.tid", "b");
  fs::create_directory("foo.tid");  // a directory is never a station file
  struct {
    const char* typed;
    std::optional<std::string> want;
  } cases[] = {
      {"Foo.TID", "Foo.TID"},  // exact
      {"FOO.tid", "FOO.tid"},  // exact
      {"foo.TID", "FOO.tid"},  // "FOO.tid" < "Foo.TID" in byte order
      {"FOO.TID", "FOO.tid"}, {"foo.cur", std::nullopt},
      {"", std::nullopt},     {"./Foo.TID", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_existing_file(c.typed), c.want) << "typed \"" << c.typed << "\"";
  }
}

TEST(ReadWholeFile, NamesThatOpenNoFileGiveTheirCodes) {
  ScratchDirectory scratch;
  fs::create_directory("SUB");
  write_file_bytes("SUB/A.TID", "x");
  // The length is given because a string built from the literal alone would end at the NUL and
  // hold just "A".
  const std::string with_nul("A\0B", 3);
  // SUB/A.TID does exist, so its code shows that the name is refused for its form and not for a
  // missing file.
  struct {
    std::string typed;
    int want_code;
  } cases[] = {
      {"SUB/A.TID", failure_code::bad_file_number}, {"/etc/passwd", failure_code::bad_file_number},
      {with_nul, failure_code::bad_file_number},    {"MISSING.TID", failure_code::file_not_found},
      {"", failure_code::file_not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_code_of([&] { read_whole_file(c.typed, 7); }), c.want_code)
        << "typed \"" << c.typed << "\"";
  }
}

TEST(ReadWholeFile, ReadsEveryByteThroughACaseInsensitiveMatch) {
  ScratchDirectory scratch;
  // The bytes include 0x1A and NUL, either of which could end a read that treats the file as text.
  // The explicit length keeps the NUL from ending the string here.
  const std::string bytes("line\r\n\x1A\x00\xFF tail", 13);
  write_file_bytes("Bay.TID", bytes);
  EXPECT_EQ(read_whole_file("BAY.TID", 1), bytes);
}

TEST(ReadWholeFile, FailureCarriesTheLocation) {
  ScratchDirectory scratch;
  try {
    // The location is passed in by the caller and must come back unchanged in the Failure.
    read_whole_file("NONE", 451);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, failure_code::file_not_found);
    EXPECT_EQ(failure.location, 451);
  }
}

TEST(FileReplacement, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  ScratchDirectory scratch;
  write_file_bytes("old.tid", "old contents");
  {
    // The replacement lives in its own block, so it is destroyed before the directory is listed
    // and whatever it leaves behind would show up.
    FileReplacement file = begin_replacement("OLD.TID", 1);
    replacement_write(file, "new ", 1);
    replacement_write(file, "contents", 1);
    // Until the commit the stored file is as it was.
    EXPECT_EQ(read_file_bytes("old.tid"), "old contents");
    commit_replacement(file, 1);
  }
  // The case-insensitive match is replaced; no second file with the typed casing appears.
  EXPECT_EQ(directory_names(), std::set<std::string>{"old.tid"});
  EXPECT_EQ(read_file_bytes("old.tid"), "new contents");
}

TEST(FileReplacement, CreatesANewFileUnderTheTypedNameInUtf8) {
  ScratchDirectory scratch;
  {
    // The name is given in CP437 and stored in UTF-8: 0x82 becomes C3 A9 and 0xF8 becomes C2 B0.
    // Reading it back below takes the CP437 name again.
    FileReplacement file = begin_replacement("\x82T\xF8.TID", 1);  // CP437 e-acute, degree
    replacement_write(file, "x", 1);
    commit_replacement(file, 1);
  }
  EXPECT_EQ(directory_names(), std::set<std::string>{"\xC3\xA9T\xC2\xB0.TID"});
  EXPECT_EQ(read_whole_file("\x82T\xF8.TID", 1), "x");
}

TEST(FileReplacement, AbandonedOrFailedWriteLeavesTargetAndDirectoryAsTheyWere) {
  ScratchDirectory scratch;
  write_file_bytes("KEEP.TID", "stored station");
  {
    FileReplacement file = begin_replacement("KEEP.TID", 1);
    replacement_write(file, "half a station", 1);
  }  // abandoned: never committed
  EXPECT_EQ(directory_names(), std::set<std::string>{"KEEP.TID"});
  EXPECT_EQ(read_file_bytes("KEEP.TID"), "stored station");

  int code = -1;
  {
    FileReplacement file = begin_replacement("KEEP.TID", 1);
    // Set after begin_replacement, so that the write is what fails and not the start. Being
    // declared after the file, it is destroyed first, and the cleanup of the file runs without the
    // injected error.
    InjectedWriteError disk_full(ENOSPC);
    code = failure_code_of([&] { replacement_write(file, "new station", 1); });
  }
  EXPECT_EQ(code, failure_code::disk_full);
  EXPECT_EQ(directory_names(), std::set<std::string>{"KEEP.TID"});
  EXPECT_EQ(read_file_bytes("KEEP.TID"), "stored station");
}

TEST(FileReplacement, NamesThatCannotBeCreatedFailAtTheStart) {
  ScratchDirectory scratch;
  fs::create_directory("DIR.TID");
  const std::string with_nul("A\0B", 3);
  struct {
    std::string typed;
    int want_code;
  } cases[] = {
      {"SUB/A.TID", failure_code::bad_file_name},
      {with_nul, failure_code::bad_file_name},
      {"", failure_code::bad_file_name},
      {std::string(300, 'A'), failure_code::bad_file_name},
      {"DIR.TID", failure_code::device_io_error},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_code_of([&] { begin_replacement(c.typed, 1); }), c.want_code)
        << "typed \"" << c.typed.substr(0, 20) << "\"";
  }
  // A refused start must not leave a temporary file either.
  EXPECT_EQ(directory_names(), std::set<std::string>{"DIR.TID"});
}

TEST(FileReplacement, MoveHandsOverTheTemporaryFile) {
  ScratchDirectory scratch;
  // Starts out without a temporary file and takes over the one of the writer below, which is
  // destroyed before anything is written.
  FileReplacement moved;
  {
    FileReplacement file = begin_replacement("M.TID", 1);
    moved = std::move(file);
  }  // the moved-from writer removes nothing
  replacement_write(moved, "ok", 1);
  commit_replacement(moved, 1);
  EXPECT_EQ(read_file_bytes("M.TID"), "ok");
  EXPECT_EQ(directory_names(), std::set<std::string>{"M.TID"});
}

TEST(AppendAt, WritesAtTheOffsetAndCutsOffWhatFollowed) {
  ScratchDirectory scratch;
  write_file_bytes("LIST", std::string("one\r\n\x1A", 6) + "filler");
  // "one\r\n" is five bytes, so offset 5 is the place of the old 0x1A. The new six bytes overwrite
  // it and the file ends at 11 bytes, without "filler". The name "list" finds the existing "LIST".
  append_at("list", 5, std::string("two\r\n\x1A", 6), 1);
  EXPECT_EQ(read_file_bytes("LIST"), std::string("one\r\ntwo\r\n\x1A", 11));
  // A missing file is created; an offset beyond the end is taken as the end.
  append_at("NEW", 99, "abc", 1);
  EXPECT_EQ(read_file_bytes("NEW"), "abc");
}

TEST(AppendAt, FailedWriteIsUndoneByteForByte) {
  ScratchDirectory scratch;
  // The file has 127 bytes, 122 of them from offset 5 on. The refused text is 203 bytes long, so
  // the undo has to restore both the overwritten bytes and the old length.
  const std::string before = std::string("one\r\n\x1A", 6) + std::string(121, 'Z');
  write_file_bytes("LIST", before);
  {
    InjectedWriteError disk_full(ENOSPC);
    EXPECT_EQ(failure_code_of([&] { append_at("LIST", 5, std::string(200, 'R') + "\r\n\x1A", 1); }),
              failure_code::disk_full);
    // A list that did not exist is not left behind, empty or half-written.
    EXPECT_EQ(failure_code_of([] { append_at("MISSING", 0, "record\r\n", 1); }),
              failure_code::disk_full);
  }
  EXPECT_EQ(read_file_bytes("LIST"), before);
  EXPECT_EQ(directory_names(), std::set<std::string>{"LIST"});
}

}  // namespace
