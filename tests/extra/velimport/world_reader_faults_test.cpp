// velimport --db neaps with a damaged installation, a node that never ends or one that
// eats memory: one line naming what is wrong with status 1 (node's own words only under
// --verbose), nothing written, and no node left behind, also when velimport is stopped by a
// signal or killed with SIGKILL. The installed packages are copied into a scratch folder
// and damaged there; the tests skip when they are not installed (scripts/install-packages).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "extra/velimport/velimport_run.h"
#include "support/test_support.h"
#include "tools/databases/neaps_database.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path database_package = fs::path("node_modules") / "@neaps" / "tide-database";
const fs::path predictor_package = fs::path("node_modules") / "@neaps" / "tide-predictor";

bool neaps_recorded() {
  return fs::is_regular_file(fs::path(neaps_directory()) / neaps_database_file) &&
         fs::is_regular_file(fs::path(neaps_directory()) / neaps_record_name);
}

#define SKIP_WITHOUT_RECORDED_NEAPS()                                                              \
  if (!neaps_recorded())                                                                           \
  GTEST_SKIP() << "@neaps/tide-database is not installed with its record in " << neaps_directory() \
               << " (scripts/install-packages)"

// An environment variable set while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

std::string sha256_hex(const fs::path& file) {
  const ProgramRun run = run_program_headless({"/usr/bin/sha256sum", file.string()}, "");
  return run.out.substr(0, 64);
}

// The record as scripts/install-packages writes it, for the file `database` of `folder`.
void write_record(const fs::path& folder, const std::string& database_version,
                  const std::string& predictor_version) {
  write_file_bytes(folder / neaps_record_name, "# written by the test\n@neaps/tide-database " +
                                                   database_version + "\n@neaps/tide-predictor " +
                                                   predictor_version + "\nsha256 " +
                                                   sha256_hex(folder / neaps_database_file) + "  " +
                                                   neaps_database_file + "\n");
}

std::string cut(const std::string& bytes, std::size_t length) { return bytes.substr(0, length); }

std::string flipped(std::string bytes, std::size_t at, std::size_t count, char mask) {
  for (std::size_t i = at; i < at + count && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ mask);
  return bytes;
}

std::string random_bytes(std::size_t count) {
  std::mt19937 generator(34);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Whether process `pid` still runs (a zombie waiting for its new parent to reap it has
// ended).
bool process_runs(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("State:")) return line.find('Z') == std::string::npos;
  return false;
}

// Waits up to `limit` for `pid` to end; whether it did.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (!process_runs(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !process_runs(pid);
}

// A node that never ends: it writes its process id to the file VELMAR_TEST_PID_FILE names,
// then sleeps (exec keeps the process id).
fs::path never_ending_node(const fs::path& folder) {
  const fs::path script = folder / "never-ending-node";
  write_file_bytes(script,
                   "#!/bin/sh\necho $$ > \"$VELMAR_TEST_PID_FILE.new\"\n"
                   "mv \"$VELMAR_TEST_PID_FILE.new\" \"$VELMAR_TEST_PID_FILE\"\nexec sleep 600\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// The pid the never-ending node wrote, waited for up to 10 s; 0 when none came.
pid_t written_pid(const fs::path& file) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    if (fs::exists(file)) return static_cast<pid_t>(std::stoi(read_file_bytes(file)));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// velimport started in the background (output to /dev/null) in the current directory.
pid_t start_velimport(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELIMPORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  return pid;
}

// The status velimport ended with (128 + signal when a signal ended it), waited for up to
// `limit`; -1 when it did not end (it is then killed).
int status_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class WorldReaderFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!neaps_recorded()) return;
    cache_ =
        std::make_unique<ScopedVariable>("XDG_CACHE_HOME", (scratch_.path() / "cache").string());
  }
  // The installed database indexed in the test's cache, so that a run with a node of the
  // test's own only reads (and says nothing of an index being built).
  void index_installed() { ASSERT_EQ(velimport({"--db", "neaps", "--list", "brest"}).status, 0); }
  // A fresh copy of the installed packages with its own record.
  fs::path fresh_copy(const std::string& name) {
    const fs::path copy = scratch_.path() / name;
    fs::copy(neaps_directory(), copy, fs::copy_options::recursive);
    return copy;
  }
  ScratchDirectory scratch_;
  std::unique_ptr<ScopedVariable> cache_;
};

TEST_F(WorldReaderFaults, EachDamagedFileOfTheInstallationIsOneLineWithStatus1) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  const std::string database_bytes =
      read_file_bytes(fs::path(neaps_directory()) / neaps_database_file);
  const std::string package_json =
      read_file_bytes(fs::path(neaps_directory()) / database_package / "package.json");
  const std::string index_js = read_file_bytes(fs::path(neaps_directory()) / database_package /
                                               "dist" / "node" / "index.js");
  const std::string run_install = ": run scripts/install-packages";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::function<std::string(const fs::path&)> line;  // after "velimport: "
  };
  auto database_damaged = [&](const fs::path& d) {
    return (d / neaps_database_file).string() +
           " is damaged: it is not the file installed (its SHA-256 differs from the one "
           "scripts/install-packages recorded)" +
           run_install;
  };
  auto write_database = [](std::string bytes) {
    return [bytes](const fs::path& d) { write_file_bytes(d / neaps_database_file, bytes); };
  };
  const std::vector<Case> cases = {
      // The database file: each of the probe's damages, which read as an empty database.
      {"database emptied", write_database(""), database_damaged},
      {"database cut to 1 kB", write_database(cut(database_bytes, 1024)), database_damaged},
      {"database one byte short", write_database(cut(database_bytes, database_bytes.size() - 1)),
       database_damaged},
      {"database header flipped", write_database(flipped(database_bytes, 0, 64, 0x5A)),
       database_damaged},
      {"database random bytes", write_database(random_bytes(database_bytes.size())),
       database_damaged},
      {"database a few bits flipped", write_database(flipped(database_bytes, 40, 4, 0x10)),
       database_damaged},
      {"database missing", [](const fs::path& d) { fs::remove(d / neaps_database_file); },
       [&](const fs::path& d) {
         return (d / neaps_database_file).string() + " is missing" + run_install;
       }},
      // Emptied and recorded so (as if the record were taken of the damaged file): the
      // reader's empty answer is a damaged database, never an empty one.
      {"database emptied and recorded so",
       [](const fs::path& d) {
         write_file_bytes(d / neaps_database_file, "");
         write_record(d, neaps_database_version, neaps_predictor_version);
       },
       [&](const fs::path& d) {
         return (d / neaps_database_file).string() + " is damaged: it holds no station" +
                run_install;
       }},
      // The packages' files.
      {"package.json cut",
       [&](const fs::path& d) {
         write_file_bytes(d / database_package / "package.json", cut(package_json, 300));
       },
       [&](const fs::path& d) {
         return (d / database_package / "package.json").string() + " is damaged" + run_install;
       }},
      {"package.json of the predictor emptied",
       [&](const fs::path& d) { write_file_bytes(d / predictor_package / "package.json", ""); },
       [&](const fs::path& d) {
         return (d / predictor_package / "package.json").string() + " is damaged" + run_install;
       }},
      {"package.json removed",
       [&](const fs::path& d) { fs::remove(d / database_package / "package.json"); },
       [&](const fs::path& d) {
         return "@neaps/tide-database is not installed in " + d.string() + " (" +
                (d / database_package / "package.json").string() + " is missing)" + run_install;
       }},
      {"package.json of another version",
       [&](const fs::path& d) {
         std::string text = package_json;
         const std::size_t at = text.find(neaps_database_version);
         text.replace(at, std::string(neaps_database_version).size(), "0.10.1");
         write_file_bytes(d / database_package / "package.json", text);
       },
       [&](const fs::path& d) {
         return "@neaps/tide-database in " + d.string() + " is version 0.10.1, not " +
                neaps_database_version + " as installed" + run_install;
       }},
      {"index.js cut",
       [&](const fs::path& d) {
         write_file_bytes(d / database_package / "dist" / "node" / "index.js",
                          cut(index_js, 100000));
       },
       [&](const fs::path& d) {
         return (d / database_package / "dist" / "node" / "index.js").string() +
                " is damaged: node cannot run it" + run_install;
       }},
      {"a module the package needs missing",
       [](const fs::path& d) { fs::remove_all(d / "node_modules" / "flatbuffers"); },
       [&](const fs::path& d) {
         return "the package flatbuffers is missing from " + (d / "node_modules").string() +
                run_install;
       }},
      {"the package folder missing",
       [](const fs::path& d) { fs::remove_all(d / database_package); },
       [&](const fs::path& d) {
         return std::string("the world tide database @neaps/tide-database ") +
                neaps_database_version + " is not installed in " + d.string() + run_install;
       }},
      // The record.
      {"record missing", [](const fs::path& d) { fs::remove(d / neaps_record_name); },
       [&](const fs::path& d) {
         return "the world tide database in " + d.string() +
                " has no record of its installation (velmar-packages.txt)" + run_install;
       }},
      {"record damaged",
       [](const fs::path& d) {
         write_file_bytes(d / neaps_record_name, read_file_bytes(d / neaps_record_name) + "junk\n");
       },
       [&](const fs::path& d) {
         return (d / neaps_record_name).string() + " is damaged" + run_install;
       }},
      {"record of another predictor version",
       [](const fs::path& d) { write_record(d, neaps_database_version, "0.12.0"); },
       [&](const fs::path& d) {
         return "@neaps/tide-predictor 0.12.0 is recorded as installed in " + d.string() +
                "; velimport reads " + neaps_predictor_version + run_install;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = fresh_copy("neaps");
    c.damage(copy);
    ScopedVariable directory("VELMAR_NEAPS_DIR", copy.string());
    const fs::path work = scratch_.path() / "work";
    fs::create_directory(work);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list", "brest"}, {"ticon/brest-822-fra-uhslc_fd"}}) {
      std::vector<std::string> argv = {VELIMPORT_BINARY, "--db", "neaps"};
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      const ProgramRun run = run_program_headless(argv, "", work);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.err, "velimport: " + c.line(copy) + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(fs::is_empty(work)) << "a file was written";
    }
    fs::remove_all(work);
    fs::remove_all(copy);
  }
}

TEST_F(WorldReaderFaults, NodesOwnWordsComeOnlyWithVerbose) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  const fs::path copy = fresh_copy("neaps");
  fs::remove_all(copy / "node_modules" / "flatbuffers");
  ScopedVariable directory("VELMAR_NEAPS_DIR", copy.string());
  const ProgramRun quiet = velimport({"--db", "neaps", "--list", "brest"});
  const ProgramRun verbose = velimport({"--db", "neaps", "--verbose", "--list", "brest"});
  EXPECT_EQ(output_lines(quiet.err).size(), 1u) << quiet.err;
  EXPECT_EQ(verbose.status, 1);
  EXPECT_EQ(output_lines(verbose.err).front(), output_lines(quiet.err).front());
  EXPECT_TRUE(contains(verbose.err, "ERR_MODULE_NOT_FOUND")) << verbose.err;
}

TEST_F(WorldReaderFaults, TheDatabaseFileIsHashedOnlyWhenItsKeyChanges) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  const fs::path copy = fresh_copy("neaps");
  ScopedVariable directory("VELMAR_NEAPS_DIR", copy.string());
  const ProgramRun first = velimport({"--db", "neaps", "--list", "brest"});
  ASSERT_EQ(first.status, 0) << first.err;
  // Altered in place with its size and modification time kept: the key is the same, so
  // the index's verdict stands and the file is not hashed again...
  const fs::path file = copy / neaps_database_file;
  const auto modified = fs::last_write_time(file);
  {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(5000);
    bytes.put('\x7f');
  }
  fs::last_write_time(file, modified);
  EXPECT_EQ(velimport({"--db", "neaps", "--list", "brest"}).status, 0);
  // ...while a replaced file (a new inode) is hashed and refused.
  const std::string bytes = read_file_bytes(file);
  fs::remove(file);
  write_file_bytes(file, bytes);
  const ProgramRun replaced = velimport({"--db", "neaps", "--list", "brest"});
  EXPECT_EQ(replaced.status, 1);
  EXPECT_TRUE(contains(replaced.err, "is damaged: it is not the file installed")) << replaced.err;
}

TEST_F(WorldReaderFaults, ANodeThatNeverEndsIsStoppedAtItsTimeLimit) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  index_installed();
  const fs::path pid_file = scratch_.path() / "node.pid";
  ScopedVariable node("VELMAR_NODE", never_ending_node(scratch_.path()).string());
  ScopedVariable pid_name("VELMAR_TEST_PID_FILE", pid_file.string());
  ScopedVariable limit("VELMAR_NODE_SECONDS", "1");
  const ProgramRun run = velimport({"--db", "neaps", "--list", "brest"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velimport: the world tide database's reader (" + scratch_.path().string() +
                         "/never-ending-node) did not end within 1 s and was stopped "
                         "(VELMAR_NODE_SECONDS sets the limit)\n");
  const pid_t reader = written_pid(pid_file);
  ASSERT_NE(reader, 0);
  EXPECT_TRUE(ends_within(reader, std::chrono::milliseconds(1000)));
}

// timeout(1) sends SIGTERM after 5 s; velimport stops within a second of it, its reader
// with it.
TEST_F(WorldReaderFaults, TimeoutFiveReturnsWithinSixSeconds) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  index_installed();
  const fs::path pid_file = scratch_.path() / "node.pid";
  ScopedVariable node("VELMAR_NODE", never_ending_node(scratch_.path()).string());
  ScopedVariable pid_name("VELMAR_TEST_PID_FILE", pid_file.string());
  const auto start = Clock::now();
  const ProgramRun run = run_program_headless(
      {"/usr/bin/timeout", "5", VELIMPORT_BINARY, "--db", "neaps", "--list", "brest"}, "");
  const auto took = Clock::now() - start;
  EXPECT_EQ(run.status, 124) << run.err;  // timeout's status for a command it stopped
  EXPECT_LT(took, std::chrono::seconds(6));
  EXPECT_EQ(run.err, "");
  const pid_t reader = written_pid(pid_file);
  ASSERT_NE(reader, 0);
  EXPECT_TRUE(ends_within(reader, std::chrono::milliseconds(1000)));
}

TEST_F(WorldReaderFaults, AStopSignalOrSigkillOfVelimportEndsItsReader) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  index_installed();
  ScopedVariable node("VELMAR_NODE", never_ending_node(scratch_.path()).string());
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    const fs::path pid_file = scratch_.path() / ("node-" + std::to_string(signal_number) + ".pid");
    ScopedVariable pid_name("VELMAR_TEST_PID_FILE", pid_file.string());
    const pid_t velimport_pid = start_velimport({"--db", "neaps", "--list", "brest"});
    const pid_t reader = written_pid(pid_file);
    ASSERT_NE(reader, 0);
    ASSERT_TRUE(process_runs(reader));
    kill(velimport_pid, signal_number);
    // Its usual status: 128 + the signal (for SIGKILL, the kill itself).
    EXPECT_EQ(status_within(velimport_pid, std::chrono::milliseconds(1000)), 128 + signal_number);
    EXPECT_TRUE(ends_within(reader, std::chrono::milliseconds(1000))) << "the reader still runs";
  }
}

// A node whose heap grows without end (it stands for a damaged file that makes the reader
// grow) stops at the bound velimport gives it, and says so in one line.
TEST_F(WorldReaderFaults, AReaderThatEatsMemoryStopsAtItsHeapBound) {
  SKIP_WITHOUT_RECORDED_NEAPS();
  index_installed();
  const fs::path hungry = scratch_.path() / "hungry-node";
  // $1 is velimport's --max-old-space-size; the script given after it is replaced.
  write_file_bytes(hungry,
                   "#!/bin/sh\nexec /usr/bin/node \"$1\" -e 'const a = []; "
                   "for (;;) a.push(new Array(100000).fill(a.length));'\n");
  fs::permissions(hungry, fs::perms::owner_all);
  ScopedVariable node("VELMAR_NODE", hungry.string());
  const ProgramRun run = velimport({"--db", "neaps", "--list", "brest"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velimport: reading the world tide database in " + neaps_directory() +
                " ran out of node's " + std::to_string(node_heap_megabytes) +
                " MB of memory: a package file is damaged: run scripts/install-packages\n");
}

}  // namespace
