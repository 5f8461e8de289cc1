// Power cuts right after a store: velcon and velimport store stations headless on a small
// ext4 file system on a loop device, the file system is cut off the moment the program
// has exited 0 (ext4's shutdown ioctl without a log flush), and after a remount every
// station reported stored must be listed with its complete data file, and the list must
// never name a missing file. Needs root and loop devices; skipped elsewhere, and in the
// sanitizer build (the same code, run once is enough).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/station_store.h"
#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// How many cuts: half right after velcon, half right after velimport.
constexpr int repetitions = 30;

int shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 32 MiB ext4 image on a loop device, mounted on demand; unmounted, detached and
// removed on every way out of the test.
class LoopDisk {
 public:
  explicit LoopDisk(const fs::path& scratch)
      : image_(scratch / "disk.img"), mount_point_(scratch / "mnt") {
    fs::create_directory(mount_point_);
    if (shell("truncate -s 32M " + image_.string()) != 0 ||
        shell("mkfs.ext4 -q -F " + image_.string()) != 0)
      return;
    device_ = attach_loop_device(image_);
  }
  ~LoopDisk() {
    if (mounted_)
      shell("umount " + mount_point_.string() + " || umount -l " + mount_point_.string());
    if (!device_.empty()) shell("losetup -d " + device_);
    std::error_code ignored;
    fs::remove(image_, ignored);
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  bool ready() const { return !device_.empty(); }
  const fs::path& directory() const { return mount_point_; }
  bool mount() {
    mounted_ = shell("mount -t ext4 " + device_ + " " + mount_point_.string()) == 0;
    return mounted_;
  }
  bool cut_off() {
    return shell(std::string(EXT4_SHUTDOWN_BINARY) + " " + mount_point_.string()) == 0;
  }
  bool unmount() {
    if (shell("umount " + mount_point_.string()) != 0) return false;
    mounted_ = false;
    return true;
  }

 private:
  fs::path image_;
  fs::path mount_point_;
  std::string device_;
  bool mounted_ = false;
};

std::string velcon_keys(const std::string& station_name, const std::string& file_name) {
  std::string keys = station_name + "\r" + file_name + "\nE\nH\nT\n1.5\n1.25\n10\n";
  for (int k = 2; k <= 37; ++k) keys += "0\n";
  return keys + "N\nN\n";
}

std::string file_name_of(const std::string& title) {
  std::string name = title.substr(64, 12);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

#define SKIP_WITHOUT_LOOP_DISKS()                                                              \
  if (VELMAR_SANITIZED) GTEST_SKIP() << "the power-cut test runs in the plain build only";     \
  if (::geteuid() != 0) GTEST_SKIP() << "the power-cut test needs root (loop devices, mount)"; \
  if (shell("command -v losetup && command -v mkfs.ext4") != 0)                                \
  GTEST_SKIP() << "the power-cut test needs losetup and mkfs.ext4"

TEST(PowerCut, EveryReportedStationSurvivesACutRightAfterItsStore) {
  SKIP_WITHOUT_LOOP_DISKS();
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  LoopDisk disk(scratch.path());
  if (!disk.ready()) GTEST_SKIP() << "no loop device could be set up here";

  // The data files of the stations reported stored so far.
  std::vector<std::string> reported;
  for (int cut = 0; cut < repetitions; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    ASSERT_TRUE(disk.mount());
    const bool after_velcon = cut % 2 == 0;
    ProgramRun run;
    std::string file_name;
    if (after_velcon) {
      file_name = "CUT" + std::to_string(cut);
      run = run_program_headless({VELCON_BINARY}, velcon_keys("POWER CUT " + file_name, file_name),
                                 disk.directory());
      file_name += ".TID";
    } else {
      // Tide stations of Washington, records 771 to 799, one after another.
      run = run_program_headless({VELIMPORT_BINARY, "#" + std::to_string(770 + cut)}, "",
                                 disk.directory());
      const std::size_t stored = run.out.find("stored in ");
      if (stored != std::string::npos)
        file_name = run.out.substr(stored + 10, run.out.find(';', stored) - stored - 10);
    }
    ASSERT_TRUE(disk.cut_off()) << "the shutdown ioctl failed";
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(file_name.empty()) << run.out;
    reported.push_back(file_name);
    ASSERT_TRUE(disk.unmount());

    ASSERT_TRUE(disk.mount());
    {
      const fs::path previous = fs::current_path();
      fs::current_path(disk.directory());
      const StationListing listing = read_station_list(1);
      std::set<std::string> listed;
      for (const std::string& title : listing.titles) {
        const LoadedStation loaded = load_station_file(file_name_of(title), 1);
        EXPECT_EQ(loaded.outcome, LoadOutcome::loaded) << "the list names " << title;
        EXPECT_EQ(loaded.station.station_record, "\"" + title + "\"");
        listed.insert(file_name_of(title));
      }
      for (const std::string& name : reported)
        EXPECT_TRUE(listed.contains(name)) << name << " was reported stored but is not listed";
      fs::current_path(previous);
    }
    ASSERT_TRUE(disk.unmount());
  }
}

// A record of the list: "CUT nnnnnn" and its file name, 79 characters.
std::string cut_record(int n) {
  const std::string number = std::to_string(1000000 + n).substr(1);
  std::string r = "\"CUT " + number;
  r.resize(41, '-');
  r += " 47\xF8"
       "36.2'N 122\xF8"
       "20.3'W--(C" +
       number + ".TID";
  r.resize(77, ' ');
  return r + ")\"";
}

TEST(PowerCut, CutsDuringAppendsLeaveEveryRecordWholeOrAbsent) {
  SKIP_WITHOUT_LOOP_DISKS();
  ScratchDirectory scratch;
  LoopDisk disk(scratch.path());
  if (!disk.ready()) GTEST_SKIP() << "no loop device could be set up here";
  constexpr int cuts = 120;
  std::mt19937 random(20);
  int next = 0;    // the number of the next record appended
  int listed = 0;  // records found listed after the last cut
  for (int cut = 0; cut < cuts; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    ASSERT_TRUE(disk.mount());
    const std::string directory = disk.directory().string();
    const pid_t child = fork();
    if (child == 0) {
      // Appends one record after another until the disk is cut off under it.
      try {
        for (int n = next;; ++n) store_list_record(directory, cut_record(n), 1);
      } catch (const Failure&) {
      }
      _exit(0);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(500, 15000)(random)));
    ASSERT_TRUE(disk.cut_off()) << "the shutdown ioctl failed";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(disk.unmount());

    ASSERT_TRUE(disk.mount());
    // A cut before the first append reached the disk leaves no list, or an empty one.
    const fs::path list_path = disk.directory() / "STALIST.T&C";
    const std::string list = fs::exists(list_path) ? read_file_bytes(list_path) : "";
    // Up to the first marker: whole records in order, each with its line end, and nothing
    // else; no record was lost that an earlier remount found.
    const std::size_t text = list.empty() ? 0 : list.find('\x1A');
    ASSERT_NE(text, std::string::npos) << "no marker";
    ASSERT_EQ(text % 81, 0u) << "a partial record: " << list.substr(text - text % 81);
    const int found = static_cast<int>(text / 81);
    for (int n = 0; n < found; ++n)
      ASSERT_EQ(list.substr(static_cast<std::size_t>(n) * 81, 81), cut_record(n) + "\r\n") << n;
    EXPECT_GE(found, listed);
    listed = found;
    next = found;
    ASSERT_TRUE(disk.unmount());
  }
  // The cuts fell among the appends: some of them listed records, and the list after them
  // takes the next record at its end.
  EXPECT_GT(listed, cuts / 2);
  ASSERT_TRUE(disk.mount());
  store_list_record(disk.directory().string(), cut_record(next), 1);
  const std::string list = read_file_bytes(disk.directory() / "STALIST.T&C");
  EXPECT_EQ(list.size(), static_cast<std::size_t>(next + 1) * 81 + 1);
  EXPECT_TRUE(list.ends_with(cut_record(next) + "\r\n\x1A"));
  ASSERT_TRUE(disk.unmount());
}

}  // namespace
