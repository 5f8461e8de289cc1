// velimport started with standard input, output or error closed: the database it opens
// must never take the place of the closed descriptor and receive the report or the error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extra/velimport/database_test_support.h"
#include "extra/velimport/velimport_run.h"
#include "support/test_support.h"

namespace {

struct ClosedRun {
  int status = -1;
  std::string err;  // standard error, unless it was the closed one
};

// Runs velimport in the current directory with descriptor `closed` closed and the others
// on /dev/null (input) and files (output, error).
ClosedRun velimport_with_closed(const std::vector<std::string>& arguments, int closed) {
  const std::filesystem::path err_path = std::filesystem::current_path() / "stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err})
      if (fd > 2) close(fd);
    close(closed);
    std::vector<char*> argv = {const_cast<char*>(VELIMPORT_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  ClosedRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (closed != 2) run.err = read_file_bytes(err_path);
  std::filesystem::remove(err_path);
  std::filesystem::remove("stdout.txt");
  return run;
}

TEST(VelimportClosedDescriptors, LeaveTheDatabaseUntouchedAndReportAClosedOutput) {
  SKIP_WITHOUT_DATABASE();
  const std::string original = read_file_bytes(expected_database_path);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after --db COPY
    int closed;
    int status;
    const char* stored;  // the data file the run stores, or nullptr
  };
  for (const Case& c : std::vector<Case>{
           {"a listing to a closed output", {"--list", "seattle"}, 1, 1, nullptr},
           {"the nearest stations to a closed output", {"--near", "47.6,-122.3"}, 1, 1, nullptr},
           {"an import reported to a closed output", {"seattle"}, 1, 1, "SEATTLE.TID"},
           {"an import with a closed error", {"seattle"}, 2, 0, "SEATTLE.TID"},
           {"a refused name with a closed error", {"atlantis"}, 2, 1, nullptr},
           {"an import with a closed input", {"seattle"}, 0, 0, "SEATTLE.TID"},
       }) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    const std::filesystem::path copy =
        scratch.path().parent_path() / (scratch.path().filename().string() + ".tcd");
    write_file_bytes(copy, original);
    std::vector<std::string> arguments = {"--db", copy.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ClosedRun run = velimport_with_closed(arguments, c.closed);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(read_file_bytes(copy) == original) << "the database was written to";
    std::filesystem::remove(copy);
    if (c.stored != nullptr) {
      EXPECT_GT(std::filesystem::file_size(c.stored), 144u);
      const std::string list = read_file_bytes("STALIST.T&C");
      EXPECT_EQ(list.size(), 82u) << "one record, CR LF and the end marker";
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    }
  }
}

}  // namespace
