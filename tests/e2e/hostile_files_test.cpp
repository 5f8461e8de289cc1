// Hostile files under the station files' names, met by velcon and velmar run headless: a
// FIFO, a block device, a directory and links to them where the list or a data file
// belongs; file content made of escape sequences or a huge line; a 1 GiB data file. No
// device or FIFO is ever written, no file but the station's own changes, and messages
// quote file content short and escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/headless_case.h"
#include "stationfiles/station_file.h"

using namespace headless_case;

namespace {

namespace fs = std::filesystem;

// A block device for the tests (a loop device over a 64 KiB file of a known pattern),
// when the machine allows one (root and a free loop device); detached on every way out.
class BlockDevice {
 public:
  explicit BlockDevice(const fs::path& backing) : backing_(backing) {
    std::string pattern;
    for (int i = 0; i < 65536; ++i) pattern += static_cast<char>('a' + i % 26);
    write_file_bytes(backing_, pattern);
    if (::geteuid() != 0) return;
    device_ = attach_loop_device(backing_);
  }
  ~BlockDevice() {
    if (!device_.empty()) std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
  }
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;
  // The device's path, or empty when none could be set up.
  const std::string& path() const { return device_; }
  // The bytes behind the device (what it holds).
  std::string contents() const { return read_file_bytes(backing_); }

 private:
  fs::path backing_;
  std::string device_;
};

// Every regular file under a directory (links not followed) with its bytes.
std::map<std::string, std::string> files_under(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    if (entry.is_regular_file() && !entry.is_symlink())
      files[fs::relative(entry.path(), directory)] = read_file_bytes(entry.path());
  return files;
}

// A hostile thing made under `name`: `outside` is a directory beside the station
// directory; `device` a block device path (empty when there is none).
struct Hostile {
  const char* what;
  bool needs_device;
  std::function<void(const fs::path& name, const fs::path& outside, const std::string& device)>
      make;
};

const std::vector<Hostile> hostile_things = {
    {"a FIFO", false,
     [](const fs::path& name, const fs::path&, const std::string&) {
       ::mkfifo(name.c_str(), 0666);
     }},
    {"a link to a FIFO elsewhere", false,
     [](const fs::path& name, const fs::path& outside, const std::string&) {
       ::mkfifo((outside / "fifo").c_str(), 0666);
       fs::create_symlink(outside / "fifo", name);
     }},
    {"a link to a block device", true,
     [](const fs::path& name, const fs::path&, const std::string& device) {
       fs::create_symlink(device, name);
     }},
    {"a directory", false,
     [](const fs::path& name, const fs::path&, const std::string&) { fs::create_directory(name); }},
};

// The keys of a velcon case storing HARBOR.TID from typed constants (Z0 and M2).
std::string harbor_keys() {
  std::string keys = "HARBOR\rHARBOR\nE\nH\nT\n1.5\n1.25\n10\n";
  for (int k = 2; k <= 37; ++k) keys += "0\n";
  return keys + "N\nN\n";
}
const std::string harbor_to_z0 = "HARBOR\rHARBOR\nE\nH\nT\n";

struct Place {
  fs::path station_directory;
  fs::path outside;
};

Place make_place(const fs::path& scratch) {
  Place place{scratch / "stations", scratch / "outside"};
  fs::create_directory(place.station_directory);
  fs::create_directory(place.outside);
  write_file_bytes(place.outside / "OTHER.TID", "a file elsewhere\r\n\x1A");
  return place;
}

// A fresh place with hostile thing `h` made under `name` in its station directory, and
// what lies outside that directory as it was before the program ran.
class HostileScene {
 public:
  HostileScene(const Hostile& h, const char* name)
      : place_(make_place(scratch_.path())), device_(scratch_.path() / "device.img") {
    if (h.needs_device && device_.path().empty()) {
      std::printf("skipped \"%s\": no loop device here (root and losetup needed)\n", h.what);
      return;
    }
    available_ = true;
    h.make(place_.station_directory / name, place_.outside, device_.path());
    device_before_ = device_.contents();
    outside_before_ = files_under(place_.outside);
  }
  // False when the thing needs a loop device the machine cannot give.
  bool available() const { return available_; }
  const Place& place() const { return place_; }
  // The device's bytes and the files outside are as they were; a FIFO outside got nothing.
  void expect_outside_unchanged() const {
    EXPECT_EQ(device_.contents(), device_before_);
    EXPECT_EQ(files_under(place_.outside), outside_before_);
    if (fs::is_fifo(place_.outside / "fifo")) {
      EXPECT_EQ(bytes_in_fifo(place_.outside / "fifo"), "");
    }
  }

 private:
  ScratchDirectory scratch_;
  Place place_;
  BlockDevice device_;
  bool available_ = false;
  std::string device_before_;
  std::map<std::string, std::string> outside_before_;
};

TEST(HostileFilesVelcon, ListThatIsNoRegularFileIsAListThatCannotBeOpened) {
  for (const Hostile& h : hostile_things) {
    SCOPED_TRACE(h.what);
    HostileScene scene(h, "STALIST.T&C");
    if (!scene.available()) continue;
    const Place& place = scene.place();

    // The message where the list is checked, after the report line of its code.
    const Screen25 early = run(place.station_directory, "velcon", harbor_to_z0);
    EXPECT_EQ(early.status, 1) << early.err;  // a failure was reported before the input ended
    expect_rows_at(early.rows, {{7, "DATA STORED IN FILE         HARBOR.TID"},
                                {8, failure_row(57, 431)},
                                {9, "STALIST.T&C FILE MISSING"}});

    // The whole entry: the data file stored complete, nothing else written.
    const Screen25 whole = run(place.station_directory, "velcon", harbor_keys());
    EXPECT_EQ(whole.status, 1) << whole.err;
    EXPECT_EQ(whole.err,
              "velcon: error 57 (device input/output error) at line 431: cannot open "
              "STALIST.T&C: not a regular file\n");
    {
      const fs::path previous = fs::current_path();
      fs::current_path(place.station_directory);
      EXPECT_EQ(load_station_file("HARBOR.TID", 1).outcome, LoadOutcome::loaded);
      fs::current_path(previous);
    }
    scene.expect_outside_unchanged();
    if (fs::is_fifo(place.station_directory / "STALIST.T&C")) {
      EXPECT_EQ(bytes_in_fifo(place.station_directory / "STALIST.T&C"), "");
    }
    EXPECT_EQ(directory_names(place.station_directory),
              (std::vector<std::string>{"HARBOR.TID", "STALIST.T&C"}));
  }
}

TEST(HostileFilesVelcon, DataFileNameThatIsNoRegularFileCannotBeCreated) {
  for (const Hostile& h : hostile_things) {
    SCOPED_TRACE(h.what);
    HostileScene scene(h, "HARBOR.TID");
    if (!scene.available()) continue;
    const Place& place = scene.place();

    const Screen25 screen = run(place.station_directory, "velcon", harbor_keys());
    EXPECT_EQ(screen.status, 1) << screen.err;
    // The case ends at the step that creates the file, after its report line.
    EXPECT_NE(std::find(screen.rows.begin(), screen.rows.end(), failure_row(57, 430)),
              screen.rows.end())
        << numbered_rows(screen.rows);
    scene.expect_outside_unchanged();
    // Nothing listed, nothing left behind.
    EXPECT_EQ(directory_names(place.station_directory), (std::vector<std::string>{"HARBOR.TID"}));
  }
}

TEST(HostileFilesVelmar, FileContentInMessagesIsShortAndEscaped) {
  ScratchDirectory scratch;
  store_honolulu(scratch.path());
  std::string file = velmar_fixture::station_file();
  // The first number is an escape sequence (clear the screen, set the window title) and
  // 200 more bytes.
  const std::size_t first_line = file.find("\r\n");
  file.replace(0, first_line, "\x1B[2J\x1B]0;owned\x07" + std::string(200, 'A'));
  write_file_bytes(scratch.path() / "X.TID", file);
  const Screen25 screen = run(scratch.path(), "velmar", "xxX.TID\n");
  EXPECT_EQ(screen.status, 1) << screen.err;
  EXPECT_EQ(screen.err,
            "velmar: error 62 (input past end of file) at line 121: the station file holds "
            "\"\\x1B[2J\\x1B]0;owned\\x07" +
                std::string(26, 'A') + "...\" where a number belongs\n");

  // A first line of 10 MB: the data file's items do not fit in what is read of it.
  write_file_bytes(scratch.path() / "X.TID", std::string(10'000'000, '9') + file);
  const Screen25 huge = run(scratch.path(), "velmar", "xxX.TID\n");
  EXPECT_EQ(huge.status, 1) << huge.err;
  EXPECT_LT(huge.err.size(), 200u) << huge.err.substr(0, 200);
}

// The largest resident size, in KiB, of a program run headless in a child of its own.
long peak_kib_of_run(const fs::path& directory, const std::string& program,
                     const std::string& input) {
  int result[2];
  if (::pipe(result) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    run(directory, program, input);
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = usage.ru_maxrss;
    if (::write(result[1], &peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  ::close(result[1]);
  long peak = -1;
  if (::read(result[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  ::close(result[0]);
  ::waitpid(child, nullptr, 0);
  return peak;
}

TEST(HostileFilesVelmar, GibibyteDataFileIsReadOnlyAsFarAsItsItems) {
  ScratchDirectory scratch;
  store_honolulu(scratch.path());
  // The station, then filler after its marker up to 1 GiB (a sparse file).
  fs::resize_file(scratch.path() / "HONOLULU.TID", uint64_t{1} << 30);
  const std::string keys = "xxHONOLULU.TID\n2024/07/04\n2024/07/04\nN\n";
  const Screen25 screen = run(scratch.path(), "velmar", keys);
  EXPECT_EQ(screen.status, 3) << screen.err;
  // Loaded: the first report offer follows the dates.
  expect_rows_at(screen.rows, {{4, "COMPUTE HIGHS AND LOWS (Y/N) ?"}});
  // Reading it whole took more than 1 GiB; what the items need is a few KiB.
  const long peak = peak_kib_of_run(scratch.path(), "velmar", keys);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 256 * 1024) << "KiB resident";
}

}  // namespace
