// Faults of the devices under the programs: a printer that is full (/dev/full) or cannot
// be opened, a station directory that cannot be written (a child without privileges), and a
// disk that fills up or fails while velcon stores a station (the file layer's fault seam).
// Each gives the failure report with its code and leaves every stored file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_system.h"
#include "e2e/headless_case.h"
#include "stationfiles/station_file.h"
#include "velcon/velcon_driver.h"

using namespace headless_case;

namespace {

namespace fs = std::filesystem;

// The rows of the failure report, found by its first item and compared with the print
// zones that follow whatever its row held before it. Items past the end of the row go on
// in the next row, or in row 23 when the report began on row 25 (the line end there
// scrolls the rows above).
void expect_failure_report(const std::vector<std::string>& rows, int code, int location) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t at = rows[i].find("ERROR #");
    if (at == std::string::npos) continue;
    const std::vector<std::string> want = failure_rows(code, location, rows[i].substr(0, at));
    std::vector<std::string> got = {rows[i]};
    if (want.size() > 1) got.push_back(i == 24 ? rows[22] : rows[i + 1]);
    EXPECT_EQ(got, want) << numbered_rows(rows);
    return;
  }
  ADD_FAILURE() << "no failure report on the screen\n" << numbered_rows(rows);
}

TEST(PrinterFaults, FullOrUnopenablePrinterEndsInTheFailureReport) {
  const std::string to_offers = "xxHONOLULU.TID\n2024/07/04\n2024/07/04\nN\n";
  struct Case {
    const char* what;
    std::string printer;
    std::string answers;  // the offers and the report's own questions
    int code;
    int location;
    std::string reason;
  };
  const std::string full = "cannot write: No space left on device";
  const std::vector<Case> cases = {
      {"extremes on a full printer", "/dev/full", "Y\nY\n", 61, 300, full},
      {"hourly values on a full printer", "/dev/full", "N\nY\nY\n", 61, 310, full},
      {"the plot on a full printer", "/dev/full", "N\nN\nY\nY\n0.1\n", 61, 320, full},
      {"given times on a full printer", "/dev/full", "N\nN\nN\nY\nY\n2024/07/04/10:00\nQ\n", 61,
       330, full},
      {"the element display printed on a full printer", "/dev/full", "", 61, 201, full},
      // A printer in a missing directory, or a directory as printer, is refused at start-up
      // (CommandLine.PrinterPathsThatCanNeverTakeOutputAreRefusedAtStartUp).
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    // The element display is asked for with Y and printed with Y; the others decline it.
    std::string input = to_offers + c.answers;
    if (c.location == 201) input = "xxHONOLULU.TID\n2024/07/04\n2024/07/04\nY\nY\n";
    const Screen25 screen = run(scratch.path(), "velmar", input, {"--printer", c.printer});
    EXPECT_EQ(screen.status, 1) << screen.err;
    const std::string words = c.code == 61 ? "disk full" : "device fault";
    EXPECT_EQ(screen.err, "velmar: error " + std::to_string(c.code) + " (" + words + ") at line " +
                              std::to_string(c.location) + ": printer " + c.printer + ": " +
                              c.reason + "\n");
    expect_failure_report(screen.rows, c.code, c.location);
  }
}

// Runs a program as the user nobody when the tests run as root (for whom permissions never
// fail), so that a directory of mode 0555 cannot be written.
Screen25 run_unprivileged(const fs::path& directory, const std::string& program,
                          const std::string& input) {
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  for (const std::string& part : command(program)) argv.push_back(part);
  const ProgramRun run = run_program_headless(argv, input, directory);
  Screen25 screen{run.status, output_lines(run.out), run.err};
  screen.rows.resize(25);
  return screen;
}

// The stored files every store-fault case starts from: a reference station in the list,
// and earlier files under the names the cases store to (their replacement confirmed), which
// must survive unchanged.
// Returns the station list as written.
std::string write_stored_stations(const fs::path& dir) {
  fs::copy_file(fixture_path("velcon/SEAPORT.TID"), dir / "SEAPORT.TID");
  const std::string list =
      velmar_fixture::station_list({velmar_fixture::record("SEAPORT, MAINE", "SEAPORT.TID")});
  write_file_bytes(dir / "STALIST.T&C", list);
  write_file_bytes(dir / "HARBOR.TID", "an earlier station\r\n\x1A");
  write_file_bytes(dir / "SUB.TID", "another earlier station\r\n\x1A");
  return list;
}

struct ReadOnlyCase {
  const char* what;
  std::string input;
  std::vector<std::pair<int, int>> reports;  // code and location of each failure line
};

TEST(StoreFaults, ReadOnlyDirectoryLeavesEveryStoredFileAsItWas) {
  const std::vector<ReadOnlyCase> cases = {
      // The data file is created first: that fails, and nothing is appended.
      {"typed harmonic constants", "HARBOR\rHARBOR\nE\nH\nT\nY\n", {{70, 430}}},
      // The list append fails (reported, the dialogue goes on), then the data file.
      {"a station derived by differences",
       "SUB\rSUB\nE\nD\nSEAPORT.TID\nY\n+1:00\n+1:00\nN\n+0.5\n+0.5\n",
       {{70, 454}, {70, 455}}},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    const std::string list = write_stored_stations(scratch.path());
    ASSERT_EQ(chmod(scratch.path().c_str(), 0555), 0);

    const Screen25 screen = run_unprivileged(scratch.path(), "velcon", c.input + "N\n");
    chmod(scratch.path().c_str(), 0700);

    EXPECT_EQ(screen.status, 1) << screen.err;
    std::vector<std::string> failure_rows;
    for (const std::string& row : screen.rows) {
      if (row.starts_with("ERROR #")) failure_rows.push_back(row);
    }
    std::vector<std::string> want;
    for (const auto& [code, location] : c.reports) want.push_back(failure_row(code, location));
    EXPECT_EQ(failure_rows, want) << numbered_rows(screen.rows);
    EXPECT_EQ(read_file_bytes(scratch.path() / "STALIST.T&C"), list);
    EXPECT_EQ(read_file_bytes(scratch.path() / "HARBOR.TID"), "an earlier station\r\n\x1A");
    EXPECT_EQ(read_file_bytes(scratch.path() / "SUB.TID"), "another earlier station\r\n\x1A");
    EXPECT_EQ(directory_names(scratch.path()),
              (std::vector<std::string>{"HARBOR.TID", "SEAPORT.TID", "STALIST.T&C", "SUB.TID"}));
  }
}

// The file layer fails a write after half of its bytes, as a disk that fills up or fails
// part way through does: from the first write on, or only from the list update on (the
// data file's three writes succeed).
struct InjectedWriteFault {
  InjectedWriteFault(int error_number, int writes_before) {
    set_injected_write_errno(error_number, writes_before);
  }
  ~InjectedWriteFault() { set_injected_write_errno(0); }
};

TEST(StoreFaults, DiskThatFillsUpOrFailsWhileVelconStores) {
  struct Case {
    const char* what;
    int error_number;
    int code;
    int writes_before;
    std::string editor_keys;
    std::vector<std::string> answers;
    int location;
    const char* stored_file;  // the file the case stores
  };
  // The data file's first line is written before Z0 is asked; its record only after the
  // whole file is in place.
  const std::vector<std::string> harmonic = {"HARBOR", "E", "H", "T", "Y"};
  const std::vector<std::string> derived = {"SUB",   "E",     "D", "SEAPORT.TID", "Y",
                                            "+1:00", "+1:00", "N", "+0.5",        "+0.5"};
  std::vector<std::string> harmonic_whole = harmonic;
  for (const char* answer : {"1.5", "1.25", "10"}) harmonic_whole.push_back(answer);
  for (int k = 2; k <= 37; ++k) harmonic_whole.push_back("0");
  harmonic_whole.push_back("N");  // no inferred constituents
  const std::vector<Case> cases = {
      {"full disk, typed constants", ENOSPC, 61, 0, "HARBOR\r", harmonic, 432, "HARBOR.TID"},
      {"read-only disk, typed constants", EROFS, 70, 0, "HARBOR\r", harmonic, 432, "HARBOR.TID"},
      {"failing disk, derived station", EIO, 57, 0, "SUB\r", derived, 456, "SUB.TID"},
      {"full disk, derived station", ENOSPC, 61, 0, "SUB\r", derived, 456, "SUB.TID"},
      {"disk full at the list, typed constants", ENOSPC, 61, 3, "HARBOR\r", harmonic_whole, 431,
       "HARBOR.TID"},
      {"disk failing at the list, derived station", EIO, 57, 3, "SUB\r", derived, 454, "SUB.TID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    const std::string list = write_stored_stations(scratch.path());
    const std::map<std::string, std::string> earlier = {
        {"HARBOR.TID", "an earlier station\r\n\x1A"},
        {"SUB.TID", "another earlier station\r\n\x1A"}};

    ScriptedKeys keys;
    type_text(keys, c.editor_keys);
    for (const std::string& answer : c.answers) type_line(keys, answer);
    type_line(keys, "N");  // DO ANOTHER CASE
    Console console = scripted_console(keys);
    Printer printer;
    ProgramOutcome outcome;
    {
      InjectedWriteFault fault(c.error_number, c.writes_before);
      outcome = run_velcon(console, printer, CivilDate{2024, 7, 4});
    }
    EXPECT_EQ(outcome.status, 1) << outcome.diagnostic;
    EXPECT_EQ(keys.keys.size(), 0u) << screen_dump(console.screen);
    const std::vector<std::string> rows = screen_text_rows(console.screen);
    // A data file failure abandons the case: its report line, then the next question. A
    // list failure once the data file is in place: the report line and the list message.
    std::vector<std::string> want = {failure_row(c.code, c.location)};
    if (c.writes_before > 0) want.push_back("STALIST.T&C FILE MISSING");
    for (const char* row : {"", "", "DO ANOTHER CASE (Y/N) ? N"}) want.push_back(row);
    const auto found = std::search(rows.begin(), rows.end(), want.begin(), want.end());
    EXPECT_NE(found, rows.end()) << screen_dump(console.screen);
    // The list never changes; the station's own file is either as it was or complete.
    EXPECT_EQ(read_file_bytes(scratch.path() / "STALIST.T&C"), list);
    for (const auto& [name, bytes] : earlier) {
      if (c.writes_before > 0 && name == c.stored_file) {
        EXPECT_EQ(load_station_file(name, 1).outcome, LoadOutcome::loaded) << name;
      } else {
        EXPECT_EQ(read_file_bytes(scratch.path() / name), bytes) << name;
      }
    }
    EXPECT_EQ(directory_names(scratch.path()),
              (std::vector<std::string>{"HARBOR.TID", "SEAPORT.TID", "STALIST.T&C", "SUB.TID"}));
  }
}

}  // namespace
