// Power cuts right after a store: velcon and velimport store stations headless on a small
// ext4 file system on a loop device, the file system is cut off the moment the program
// has exited 0 (ext4's shutdown ioctl without a log flush), and after a remount every
// station reported stored must be listed with its complete data file, and the list must
// never name a missing file. Needs root and loop devices; skipped elsewhere, and in the
// sanitizer build (the same code, run once is enough).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

TEST(PowerCut, EveryReportedStationSurvivesACutRightAfterItsStore) {
  if (VELMAR_SANITIZED) GTEST_SKIP() << "the power-cut test runs in the plain build only";
  if (::geteuid() != 0) GTEST_SKIP() << "the power-cut test needs root (loop devices, mount)";
  if (shell("command -v losetup && command -v mkfs.ext4") != 0)
    GTEST_SKIP() << "the power-cut test needs losetup and mkfs.ext4";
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

}  // namespace
