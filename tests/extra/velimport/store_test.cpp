// The programs that store stations, run as built: velimport and velcon storing into one
// directory at once, two imports whose automatic names collide, velimport stopped by a
// signal at any moment, hostile names under the list, and output that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

ProgramRun velimport_in(const fs::path& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELIMPORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "", directory);
}

// The keys of one velcon case storing a tide station from typed constants: Z0, M2 and no
// other constituent, no inference.
std::string velcon_keys(const std::string& station_name, const std::string& file_name,
                        const std::string& z0) {
  std::string keys = station_name + "\r" + file_name + "\nE\nH\nT\n" + z0 + "\n1.25\n10\n";
  for (int k = 2; k <= 37; ++k) keys += "0\n";
  return keys + "N\nN\n";
}

ProgramRun velcon_in(const fs::path& directory, const std::string& keys) {
  return run_program_headless({VELCON_BINARY}, keys, directory);
}

// The current directory changed for a scope (the station readers work in it).
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~ScopedCurrentDirectory() { fs::current_path(previous_); }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  fs::path previous_;
};

// Every regular file of a directory with its bytes.
std::map<std::string, std::string> files_in(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.is_regular_file() && !entry.is_symlink())
      files[entry.path().filename()] = read_file_bytes(entry.path());
  return files;
}

std::vector<std::string> hidden_names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename());
  return names;
}

// The data file name a listed title names (title positions 65..76).
std::string file_name_of(const std::string& title) {
  std::string name = title.substr(64, 12);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// Every record of the list names a data file that loads and holds that record. Returns
// the titles.
std::vector<std::string> expect_list_names_complete_files(const fs::path& directory) {
  const ScopedCurrentDirectory in(directory);
  const StationListing listing = read_station_list(1);
  for (const std::string& title : listing.titles) {
    const LoadedStation loaded = load_station_file(file_name_of(title), 1);
    EXPECT_EQ(loaded.outcome, LoadOutcome::loaded) << title;
    EXPECT_EQ(loaded.station.station_record, "\"" + title + "\"")
        << "the file holds another station";
  }
  return listing.titles;
}

// Importable reference stations (record numbers), as velimport lists them.
std::vector<std::string> importable_records(std::size_t count) {
  const ProgramRun list = velimport_in(fs::current_path(), {"--list"});
  std::vector<std::string> records;
  for (const std::string& line : output_lines(list.out)) {
    if (line.find("(not importable)") != std::string::npos || line.find('#') == std::string::npos)
      continue;
    const std::size_t hash = line.find('#');
    records.push_back(line.substr(hash, line.find(' ', hash) - hash));
    if (records.size() == count) break;
  }
  return records;
}

TEST(TwoWriters, ParallelVelimportAndVelconStoresAreAllListedAndComplete) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  constexpr int per_writer = 100;
  const std::vector<std::string> records = importable_records(2 * per_writer);
  ASSERT_EQ(records.size(), 2u * per_writer);

  std::vector<std::thread> writers;
  std::vector<int> failures(4, 0);
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < per_writer; ++i)
        if (velimport_in(scratch.path(), {records[w * per_writer + i]}).status != 0) ++failures[w];
    });
    writers.emplace_back([&, w] {
      for (int i = 0; i < per_writer; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%03d", 'A' + w, i);
        char z0[16];
        std::snprintf(z0, sizeof z0, "%d.%03d", w, i);
        if (velcon_in(scratch.path(), velcon_keys(std::string("VELCON ") + name, name, z0))
                .status != 0)
          ++failures[2 + w];
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, (std::vector<int>{0, 0, 0, 0}));

  const std::vector<std::string> titles = expect_list_names_complete_files(scratch.path());
  EXPECT_EQ(titles.size(), 4u * per_writer);
  // 200 imports in 200 files (colliding automatic names among them), 200 typed stations
  // with their own Z0; no temporary or lock file left.
  std::set<std::string> named;
  for (const std::string& title : titles) named.insert(file_name_of(title));
  EXPECT_EQ(named.size(), 4u * per_writer);
  const ScopedCurrentDirectory in(scratch.path());
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < per_writer; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%03d.TID", 'A' + w, i);
      EXPECT_NEAR(load_station_file(name, 1).station.z0, w + i / 1000.0, 1e-9) << name;
    }
  EXPECT_EQ(files_in(scratch.path()).size(), 4u * per_writer + 1);
  EXPECT_EQ(hidden_names(scratch.path()), std::vector<std::string>{});
}

TEST(TwoWriters, TwoImportsWhoseAutomaticNamesCollideGoToTwoFiles) {
  SKIP_WITHOUT_DATABASE();
  // "Cutler (Farris Wharf), Little River, Maine" and "Cutler, Biscayne Bay, Florida" both
  // make CUTLER.TID.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ScratchDirectory scratch;
    ProgramRun maine, florida;
    std::thread first([&] { maine = velimport_in(scratch.path(), {"#35"}); });
    std::thread second([&] { florida = velimport_in(scratch.path(), {"#437"}); });
    first.join();
    second.join();
    ASSERT_EQ(maine.status, 0) << maine.err;
    ASSERT_EQ(florida.status, 0) << florida.err;
    const std::vector<std::string> titles = expect_list_names_complete_files(scratch.path());
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_NE(file_name_of(titles[0]), file_name_of(titles[1]));
    EXPECT_EQ(files_in(scratch.path()).size(), 3u);
  }
}

// A process started in `directory` with no input and its output thrown away.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& directory,
            const fs::path& input = "/dev/null") {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(::open(input.c_str(), O_RDONLY), 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  return child;
}

int wait_status(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once the process holds the lock file open (it is waiting for the lock or holds it).
bool opened_lock_file(pid_t pid) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code link_error;
    if (fs::read_symlink(entry.path(), link_error).filename() == store_lock_name) return true;
  }
  return false;
}

TEST(VelimportSignals, StopWhileWaitingForTheLockEndsWith128PlusSignalAndChangesNothing) {
  SKIP_WITHOUT_DATABASE();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    ScratchDirectory scratch;
    ASSERT_EQ(velimport_in(scratch.path(), {"#787"}).status, 0);
    const auto before = files_in(scratch.path());
    // Another writer holds the lock.
    const int held = ::open(store_lock_name, O_RDONLY | O_CREAT, 0666);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = spawn({VELIMPORT_BINARY, "#778"}, scratch.path());
    for (int i = 0; i < 1000 && !opened_lock_file(child); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, signal_number);
    EXPECT_EQ(wait_status(child), 128 + signal_number);
    ::close(held);
    ::unlink(store_lock_name);
    EXPECT_EQ(files_in(scratch.path()), before);
    EXPECT_EQ(hidden_names(scratch.path()), std::vector<std::string>{});
  }
}

// SIGTERM and SIGQUIT at random moments of velimport's and velcon's stores: each run ends
// stored (0) or stopped (128 + the signal, never a core dump), and leaves no temporary file
// and no lock file.
TEST(StoreSignals, StopsAtRandomMomentsLeaveNoTemporaryFileAndAWholeList) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<std::string> records = importable_records(40);
  struct Case {
    const char* what;
    int signal_number;
    bool velcon;
  };
  for (const Case& c :
       {Case{"velimport, SIGTERM", SIGTERM, false}, Case{"velimport, SIGQUIT", SIGQUIT, false},
        Case{"velcon, SIGQUIT", SIGQUIT, true}}) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    std::mt19937 random(20240704);  // fixed: the same moments every run
    std::uniform_int_distribution<int> delay_us(0, 30000);
    const fs::path keys = scratch.path().string() + ".keys";
    int stopped = 0;
    for (std::size_t run = 0; run < records.size(); ++run) {
      pid_t child = -1;
      if (c.velcon) {
        const std::string name = "Q" + std::to_string(run);
        write_file_bytes(keys, velcon_keys("QUIT " + name, name, "1.5"));
        child = spawn({VELCON_BINARY}, scratch.path(), keys);
      } else {
        child = spawn({VELIMPORT_BINARY, records[run]}, scratch.path());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      ::kill(child, c.signal_number);
      const int status = wait_status(child);
      EXPECT_TRUE(status == 0 || status == 128 + c.signal_number)
          << run << " ended with " << status;
      stopped += status == 128 + c.signal_number;
      ASSERT_EQ(hidden_names(scratch.path()), std::vector<std::string>{}) << run;
    }
    fs::remove(keys);
    // Every data file that is in place is listed: a signal that comes after the rename lets
    // the store finish.
    std::set<std::string> listed = {station_list_name};
    for (const std::string& title : expect_list_names_complete_files(scratch.path()))
      listed.insert(file_name_of(title));
    for (const auto& [name, bytes] : files_in(scratch.path()))
      EXPECT_TRUE(listed.contains(name)) << name;
    EXPECT_GT(stopped, 0) << "no run was stopped: the moments are too late";
  }
}

TEST(HostileListVelimport, FifoOrBlockDeviceUnderTheListsNameIsNeverWritten) {
  SKIP_WITHOUT_DATABASE();
  for (const bool block_device : {false, true}) {
    SCOPED_TRACE(block_device ? "a link to a block device" : "a FIFO");
    ScratchDirectory scratch;
    std::string device;
    const std::string pattern(65536, 'p');
    if (block_device) {
      write_file_bytes(scratch.path() / "device.img", pattern);
      FILE* found = ::popen("losetup --find --show device.img 2>/dev/null", "r");
      char line[256] = {};
      if (found != nullptr && std::fgets(line, sizeof line, found) != nullptr) device = line;
      if (found != nullptr) ::pclose(found);
      while (!device.empty() && device.back() == '\n') device.pop_back();
      if (device.empty()) {
        std::printf("skipped the block device: no loop device here (root and losetup needed)\n");
        continue;
      }
      fs::create_directory("stations");
      fs::create_symlink(device, "stations/STALIST.T&C");
    } else {
      fs::create_directory("stations");
      ASSERT_EQ(::mkfifo("stations/STALIST.T&C", 0666), 0);
    }
    const ProgramRun run = velimport_in(scratch.path() / "stations", {"#787"});
    if (!device.empty()) std::system(("losetup -d " + device).c_str());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velimport: Seattle, Puget Sound, Washington: error 57 (device input/output error) "
              "at line 502: cannot open STALIST.T&C: not a regular file\n");
    // The data file is in place and complete; the list was never written.
    const ScopedCurrentDirectory in(scratch.path() / "stations");
    EXPECT_EQ(load_station_file("SEATTLE.TID", 1).outcome, LoadOutcome::loaded);
    if (block_device) {
      EXPECT_EQ(read_file_bytes(scratch.path() / "device.img"), pattern);
    } else {
      const int fd = ::open(station_list_name, O_RDONLY | O_NONBLOCK);
      char byte = 0;
      EXPECT_LE(::read(fd, &byte, 1), 0) << "the FIFO was written";
      ::close(fd);
    }
  }
}

TEST(OutputErrors, FullDiskGivesOneLineAndStatus1ClosedPipeStatus1Alone) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string input;
    const char* program;
    int status;  // the status of a run whose output fails (1 in place of 0)
  };
  const std::vector<Case> cases = {
      {"the list of velimport", {VELIMPORT_BINARY, "--list"}, "", "velimport", 1},
      {"velcon's final screen after a stored station",
       {VELCON_BINARY},
       velcon_keys("HARBOR", "HARBOR", "1.5"),
       "velcon",
       1},
      {"velmar's final screen when the input ends", {VELMAR_BINARY}, "xx", "velmar", 3},
      {"--version", {VELMAR_BINARY, "--version"}, "", "velmar", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int full = ::open("/dev/full", O_WRONLY);
    const ProgramRun to_full = run_program_with_output(c.argv, full, c.input);
    ::close(full);
    EXPECT_EQ(to_full.status, c.status) << to_full.err;
    EXPECT_NE(to_full.err.find(std::string(c.program) +
                               ": cannot write the standard output: No space left on device\n"),
              std::string::npos)
        << to_full.err;

    // A directory of its own: the station stored by the first run is not met again.
    const ScratchDirectory second_run;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);  // the reader is gone before the first byte
    const ProgramRun to_closed = run_program_with_output(c.argv, pipe_ends[1], c.input);
    ::close(pipe_ends[1]);
    EXPECT_EQ(to_closed.status, c.status);
    EXPECT_EQ(to_closed.err.find("standard output"), std::string::npos) << to_closed.err;
  }
}

}  // namespace
