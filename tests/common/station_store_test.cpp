// Tests of the store transaction and of the file layer's refusals: what a store leaves in
// the station directory, names that hold something other than a regular file (a device, a
// FIFO, a directory, links to them), the modes of replaced files, bounded reads and the
// quoting of file content in messages.
#include "common/station_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/quoted_text.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// The failure of `action`, or nothing when it does not fail.
template <typename Action>
std::optional<Failure> failure_of(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

const std::string record_a =
    "\"FIRST STATION" + std::string(26, '-') + std::string(21, ' ') + "--(A.TID       )\"";
const std::string record_b =
    "\"SECOND STATION" + std::string(25, '-') + std::string(21, ' ') + "--(B.TID       )\"";

TEST(StoreStation, DataFileThenItsRecordAndNothingElseLeftBehind) {
  ScratchDirectory scratch;
  // A list whose last block ends in the marker and filler: the record goes at the marker.
  write_file_bytes(station_list_name, record_a + "\r\n\x1A" + std::string(20, 'F'));
  const StoreOutcome outcome =
      store_station(".", StationStore{"B.TID", "the data\r\n\x1A", record_b}, {1, 2});
  EXPECT_FALSE(outcome.list_failure);
  EXPECT_EQ(read_file_bytes("B.TID"), "the data\r\n\x1A");
  EXPECT_EQ(read_file_bytes(station_list_name), record_a + "\r\n" + record_b + "\r\n\x1A");
  // No temporary file and no lock file stay.
  EXPECT_EQ(names_in("."), (std::set<std::string>{"B.TID", station_list_name}));

  // Stored again: the file is replaced and listed a second time (records are only added).
  store_station(".", StationStore{"b.tid", "new data\r\n\x1A", record_b}, {1, 2});
  EXPECT_EQ(read_file_bytes("B.TID"), "new data\r\n\x1A");
  EXPECT_EQ(read_file_bytes(station_list_name),
            record_a + "\r\n" + record_b + "\r\n" + record_b + "\r\n\x1A");
  EXPECT_EQ(names_in("."), (std::set<std::string>{"B.TID", station_list_name}));
}

// A temporary file an hour old: what a program that died (a power cut, SIGKILL) left.
void make_old(const std::string& name) {
  const timespec an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), an_hour_ago, 0), 0);
}
void make_old_file(const std::string& name) {
  write_file_bytes(name, "partial");
  make_old(name);
}

TEST(StoreStation, RemovesTheTemporaryFilesNoLiveProgramHolds) {
  ScratchDirectory scratch;
  make_old_file(".velmar-Ab12Cd");  // left by a program that died
  make_old_file(".velmar-Held01");
  const int held = ::open(".velmar-Held01", O_RDONLY);  // a program writing it still
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  write_file_bytes(".velmar-New001", "");  // just made: its maker may not hold it yet
  make_old_file(".velmar-TooLong1");       // not of the temporary files' naming
  make_old_file(".B.TID.x1y2z3");          // velprint's naming
  // velcon in its constants dialogue: its data file is being written all along.
  FileReplacement dialogue = begin_replacement("C.TID", 1);
  replacement_write(dialogue, "lines 1 and 2\r\n", 1);
  const std::string dialogue_temp = dialogue.temp_name;
  make_old(dialogue_temp);

  store_station(".", StationStore{"B.TID", "the data\r\n\x1A", record_b}, {1, 2});
  EXPECT_EQ(names_in("."),
            (std::set<std::string>{".B.TID.x1y2z3", ".velmar-Held01", ".velmar-New001",
                                   ".velmar-TooLong1", dialogue_temp, "B.TID", station_list_name}));
  // velcon's store then goes on as if nothing happened.
  replacement_write(dialogue, "the rest\r\n\x1A", 1);
  store_station(dialogue, record_a, {1, 2});
  EXPECT_EQ(read_file_bytes("C.TID"), "lines 1 and 2\r\nthe rest\r\n\x1A");
  ::close(held);
}

TEST(StoreStation, ListThatCannotTakeTheRecordLeavesTheCompleteDataFile) {
  ScratchDirectory scratch;
  fs::create_directory(station_list_name);
  const StoreOutcome outcome =
      store_station(".", StationStore{"A.TID", "complete\r\n\x1A", record_a}, {430, 431});
  ASSERT_TRUE(outcome.list_failure);
  EXPECT_EQ(outcome.list_failure->location, 431);
  EXPECT_EQ(read_file_bytes("A.TID"), "complete\r\n\x1A");
}

// Names under which something other than a regular file stands. `outside` is a directory
// beside the station directory that must stay as it was.
struct HostileName {
  const char* what;
  void (*make)(const fs::path& name, const fs::path& outside);
};

const HostileName hostile_names[] = {
    {"a FIFO", [](const fs::path& name, const fs::path&) { ::mkfifo(name.c_str(), 0666); }},
    {"a link to a FIFO",
     [](const fs::path& name, const fs::path& outside) {
       ::mkfifo((outside / "fifo").c_str(), 0666);
       fs::create_symlink(outside / "fifo", name);
     }},
    // A write would fail with ENOSPC (code 61): the refusal comes before any write.
    {"a link to a character device",
     [](const fs::path& name, const fs::path&) { fs::create_symlink("/dev/full", name); }},
    {"a directory", [](const fs::path& name, const fs::path&) { fs::create_directory(name); }},
    {"a link to a directory",
     [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside, name); }},
};

TEST(StoreStation, ListNameHoldingNoRegularFileIsAListThatCannotBeOpened) {
  for (const HostileName& h : hostile_names) {
    SCOPED_TRACE(h.what);
    ScratchDirectory scratch;
    fs::create_directory("outside");
    fs::create_directory("dir");
    h.make(fs::path("dir") / station_list_name, fs::absolute("outside"));
    const auto before = names_in("outside");
    const std::optional<Failure> probe =
        failure_of([] { check_station_list_appendable("dir", 431); });
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->code, failure_code::device_io_error) << probe->detail;
    const StoreOutcome outcome =
        store_station("dir", StationStore{"A.TID", "complete\r\n\x1A", record_a}, {430, 431});
    ASSERT_TRUE(outcome.list_failure);
    EXPECT_EQ(outcome.list_failure->code, failure_code::device_io_error);
    EXPECT_EQ(read_file_bytes("dir/A.TID"), "complete\r\n\x1A");
    EXPECT_EQ(names_in("outside"), before);
    if (fs::exists("outside/fifo")) {
      EXPECT_EQ(bytes_in_fifo("outside/fifo"), "");
    }
    if (fs::is_fifo(fs::symlink_status(fs::path("dir") / station_list_name))) {
      EXPECT_EQ(bytes_in_fifo(fs::path("dir") / station_list_name), "");
    }
  }
}

TEST(StoreStation, DataFileNameHoldingNoRegularFileCannotBeCreated) {
  for (const HostileName& h : hostile_names) {
    SCOPED_TRACE(h.what);
    ScratchDirectory scratch;
    fs::create_directory("outside");
    h.make("A.TID", fs::absolute("outside"));
    const auto before = names_in(".");
    const std::optional<Failure> failure = failure_of([] {
      store_station(".", StationStore{"A.TID", "complete\r\n\x1A", record_a}, {430, 431});
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, failure_code::device_io_error) << failure->detail;
    EXPECT_EQ(failure->location, 430);
    // Nothing is listed, nothing left behind, the FIFO never written.
    EXPECT_EQ(names_in("."), before);
    if (fs::exists("outside/fifo")) {
      EXPECT_EQ(bytes_in_fifo("outside/fifo"), "");
    }
  }
}

TEST(StoreStation, LinksToRegularFiles) {
  ScratchDirectory scratch;
  fs::create_directory("outside");
  fs::create_directory("dir");
  // A list that is a link to a list elsewhere is that list: the record is appended there.
  write_file_bytes("outside/LIST", record_a + "\r\n\x1A");
  fs::create_symlink(fs::absolute("outside/LIST"), fs::path("dir") / station_list_name);
  // A data file that is a link: the link is replaced by the new file; the file it led to
  // stays as it was.
  write_file_bytes("outside/B.TID", "kept\r\n\x1A");
  fs::create_symlink(fs::absolute("outside/B.TID"), "dir/B.TID");
  store_station("dir", StationStore{"B.TID", "new\r\n\x1A", record_b}, {430, 431});
  EXPECT_EQ(read_file_bytes("outside/LIST"), record_a + "\r\n" + record_b + "\r\n\x1A");
  EXPECT_EQ(read_file_bytes("outside/B.TID"), "kept\r\n\x1A");
  EXPECT_FALSE(fs::is_symlink("dir/B.TID"));
  EXPECT_EQ(read_file_bytes("dir/B.TID"), "new\r\n\x1A");

  // A link that leads nowhere is never followed to create a list elsewhere.
  fs::remove(fs::path("dir") / station_list_name);
  fs::create_symlink(fs::absolute("outside/NEW-LIST"), fs::path("dir") / station_list_name);
  const StoreOutcome outcome =
      store_station("dir", StationStore{"C.TID", "c\r\n\x1A", record_a}, {430, 431});
  EXPECT_TRUE(outcome.list_failure);
  EXPECT_FALSE(fs::exists("outside/NEW-LIST"));
}

TEST(StoreStation, ReplacedFileKeepsItsPermissionBitsButNeverSetuidSetgidOrSticky) {
  ScratchDirectory scratch;
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {01644, 0644}, {07777, 0777}, {0600, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    write_file_bytes("A.TID", "old");
    ASSERT_EQ(::chmod("A.TID", c.before), 0);
    store_station(".", StationStore{"A.TID", "new", ""}, {1, 2});
    struct stat info {};
    ASSERT_EQ(::stat("A.TID", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after);
    EXPECT_EQ(read_file_bytes("A.TID"), "new");
  }
  // A new file: 0666 less the umask.
  const mode_t mask = ::umask(027);
  store_station(".", StationStore{"NEW.TID", "new", ""}, {1, 2});
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat("NEW.TID", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(StoreStation, LockIsExclusiveWhileHeldAndGoneAfterwards) {
  ScratchDirectory scratch;
  std::optional<StoreLock> held;
  held.emplace(lock_station_directory(".", 1));
  EXPECT_TRUE(fs::exists(store_lock_name));
  // A second process cannot take it while it is held.
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(store_lock_name, O_RDONLY);
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the lock was free while held";
  held.reset();
  EXPECT_FALSE(fs::exists(store_lock_name));
}

TEST(QuotedFileText, AtMostFortyCharactersWithEscapes) {
  const struct {
    std::string content;
    std::string want;
  } cases[] = {
      {"12.5x", "12.5x"},
      {"\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
      {std::string("a\0b\\c\xF8\x7F", 7), "a\\x00b\\x5Cc\\xF8\\x7F"},
      {std::string(40, 'Z'), std::string(40, 'Z')},
      {std::string(41, 'Z'), std::string(40, 'Z') + "..."},
      {std::string(10'000'000, '9'), std::string(40, '9') + "..."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_file_text(c.content), c.want);
}

TEST(ReadFilePrefix, HoldsOnlyTheBytesAskedForOfAHugeFile) {
  ScratchDirectory scratch;
  {
    write_file_bytes("HUGE.TID", "first line\r\n");
    fs::resize_file("HUGE.TID", uint64_t{1} << 30);  // 1 GiB, sparse
  }
  const FilePrefix prefix = read_file_prefix("HUGE.TID", 4096, 1);
  EXPECT_EQ(prefix.file_bytes, uint64_t{1} << 30);
  EXPECT_EQ(prefix.bytes.size(), 4096u);
  EXPECT_EQ(prefix.bytes.substr(0, 12), "first line\r\n");
  // A FIFO is no file to read, and the read does not wait for a writer.
  ::mkfifo("PIPE.TID", 0666);
  const std::optional<Failure> failure = failure_of([] { read_file_prefix("PIPE.TID", 10, 7); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, failure_code::file_not_found);
}

}  // namespace
