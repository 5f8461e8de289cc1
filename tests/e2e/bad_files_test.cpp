// Bad station files met by velmar, run headless: empty, too short by one byte and just
// long enough, binary garbage, a record without its closing quote, numbers in the "%" form
// and beyond every range, LF-only and CR-only line ends, a list of 100,000 records, and
// directories where the files belong. Each ends in the program's message, its failure
// report, or a station loaded as it should be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "e2e/headless_case.h"

using namespace headless_case;
using velmar_fixture::station_file;
using velmar_fixture::StationFileText;

namespace {

namespace fs = std::filesystem;

const std::string listed = velmar_fixture::shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");
const std::string too_short = "NOT ENOUGH DATA IN FILE - HIT ANY KEY TO CONTINUE";
const std::string given_times_prompt = "COMPUTE HEIGHTS FOR GIVEN DATES AND TIMES (Y/N) ?  ";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Bytes that hold no number: every value 0x80..0xFF and a few control bytes, repeated.
std::string garbage(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i)
    bytes += static_cast<char>(0x80 + (i * 37) % 0x80);
  return bytes;
}

struct FileCase {
  const char* what;
  std::string file_bytes;  // written as X.TID
  std::string answers;     // after the file name
  int status;
  std::map<int, std::string> rows;
};

TEST(BadFilesVelmar, StationDataFiles) {
  const std::string file = station_file();  // 797 bytes
  // The answers that reach the given-times report of 2024/07/04, whose heading shows the
  // station title on row 3, and one value at 00:00.
  const std::string to_given_time = "2024/07/04\n2024/07/04\nN\nN\nN\nN\nY\nN\n2024/07/04/00:00\n";
  StationFileText open_record;
  open_record.record_line.pop_back();  // no closing quotation mark
  StationFileText percent;
  percent.z0_kind = "%12.345       0.0";
  std::string z0_only = station_file(percent);
  z0_only = replaced(z0_only, " 1.234    -123.4", " 0.000       0.0");
  z0_only = replaced(z0_only, " 0.500     123.4", " 0.000       0.0");
  std::string huge = replaced(file, " 1.234    -123.4", " 1E308    -123.4");
  huge = replaced(huge, " 0.500     123.4", " 1E308     123.4");
  const std::string value_row = "DATE/TIME = 2024/07/04/00:00" + std::string(7, ' ') +
                                format_using(12.345, "###.##") + "  " + format_using(0, "###.###") +
                                "   " + format_using(0, "###.###");
  const std::string computing = std::string(19, ' ') + "COMPUTING CONSTITUENT FACTORS";

  const std::vector<FileCase> cases = {
      {"an empty file is too short", "", "", 3, {{9, "DATA FILE NAME = X.TID"}, {10, too_short}}},
      {"143 bytes are too short", file.substr(0, 143), "", 3, {{10, too_short}}},
      {"144 bytes pass the length test and end before all items: failure 62",
       file.substr(0, 144),
       "",
       1,
       {{9, "DATA FILE NAME = X.TID"}, {10, failure_row(62, 121)}}},
      {"binary garbage holds no number: failure 62",
       garbage(4096),
       "",
       1,
       {{10, failure_row(62, 121)}}},
      {"a record without its closing quote ends at its line end",
       station_file(open_record),
       to_given_time,
       3,
       {{3, listed}}},
      {"a number in the % form reads as the number", z0_only, to_given_time, 3, {{12, value_row}}},
      {"LF-only line ends", replaced(file, "\r\n", "\n"), to_given_time, 3, {{3, listed}}},
      {"CR-only line ends", replaced(file, "\r\n", "\r"), to_given_time, 3, {{3, listed}}},
      // Amplitudes whose sum passes the range of a number (two of 1E308) are an overflow
      // before any report runs, never a report of %INF and %-INF.
      {"amplitudes of 1E308 are an overflow before the reports",
       huge,
       "2024/07/04\n2024/07/04\nN\n",
       1,
       {{10,
         computing + "ERROR #" + std::string(1, ' ') + " 6" + std::string(12, ' ') + " AT LINE"},
        {11, " 220"}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    store_honolulu(scratch.path());
    write_file_bytes(scratch.path() / "X.TID", c.file_bytes);
    const Screen25 screen = run(scratch.path(), "velmar", "xxX.TID\n" + c.answers);
    EXPECT_EQ(screen.status, c.status) << screen.err;
    expect_rows_at(screen.rows, c.rows);
  }
}

TEST(BadFilesVelmar, StationLists) {
  using velmar_fixture::record;
  const std::string a = record("ALPHA", "A.TID");
  const std::string b = record("BRAVO, WITH A COMMA", "B.TID");
  const std::string shown_a = velmar_fixture::shown("ALPHA", "A.TID");
  const std::string shown_b = velmar_fixture::shown("BRAVO, WITH A COMMA", "B.TID");
  struct ListCase {
    const char* what;
    std::string bytes;
    std::map<int, std::string> rows;
  };
  const std::vector<ListCase> cases = {
      {"CR LF and the marker",
       a + "\r\n" + b + "\r\n\x1A",
       {{7, shown_a}, {8, shown_b}, {9, ""}, {10, "DATA FILE NAME ="}}},
      {"LF-only, no marker",
       a + "\n" + b + "\n",
       {{7, shown_a}, {8, shown_b}, {10, "DATA FILE NAME ="}}},
      {"CR-only", a + "\r" + b + "\r", {{7, shown_a}, {8, shown_b}, {10, "DATA FILE NAME ="}}},
      // A last line cut off (by a power cut during an append, say) is no record; one that
      // lacks only its line end (edited by hand) is.
      {"the last record without its closing quote",
       a + "\r\n" + b.substr(0, b.size() - 1),
       {{7, shown_a}, {8, ""}, {9, "DATA FILE NAME ="}}},
      {"the last record with NUL bytes",
       a + "\r\n" + b.substr(0, 40) + std::string(41, '\0') + "\r\n\x1A",
       {{7, shown_a}, {8, ""}, {9, "DATA FILE NAME ="}}},
      {"the last record without its line end",
       a + "\r\n" + b,
       {{7, shown_a}, {8, shown_b}, {10, "DATA FILE NAME ="}}},
      {"an empty list", "", {{6, ""}, {7, ""}, {8, "DATA FILE NAME ="}}},
      {"garbage after the marker is ignored",
       a + "\r\n\x1A" + garbage(300),
       {{7, shown_a}, {8, ""}, {9, "DATA FILE NAME ="}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    write_file_bytes(scratch.path() / "STALIST.T&C", c.bytes);
    const Screen25 screen = run(scratch.path(), "velmar", "xx");
    EXPECT_EQ(screen.status, 3) << screen.err;
    expect_rows_at(screen.rows, c.rows);
  }
}

TEST(BadFilesVelmar, ListOf100000RecordsScrollsToItsEnd) {
  ScratchDirectory scratch;
  std::string bytes;
  for (int i = 1; i <= 100000; ++i) {
    char name[41];
    std::snprintf(name, sizeof name, "STATION %06d", i);
    char file[13];
    std::snprintf(file, sizeof file, "S%06d.TID", i);
    bytes += velmar_fixture::record(name, file) + "\r\n";
  }
  write_file_bytes(scratch.path() / "STALIST.T&C", bytes + "\x1A");
  const Screen25 screen = run(scratch.path(), "velmar", "xx");
  EXPECT_EQ(screen.status, 3) << screen.err;
  // The last records stand above an empty row and the prompt, which scrolled to row 24.
  expect_rows_at(screen.rows, {{21, velmar_fixture::shown("STATION 099999", "S099999.TID")},
                               {22, velmar_fixture::shown("STATION 100000", "S100000.TID")},
                               {23, ""},
                               {24, "DATA FILE NAME ="},
                               {25, ""}});
}

// Only a regular file is a station file: a pipe (which may never end) and a link to /dev/zero
// (which never ends) named like station files are files not found.
TEST(BadFilesVelmar, PipeAndDeviceNamedLikeTheFilesAreNoFiles) {
  ScratchDirectory scratch;
  store_honolulu(scratch.path());
  ASSERT_EQ(mkfifo((scratch.path() / "PIPE.TID").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", scratch.path() / "ZERO.TID");
  const Screen25 screen = run(scratch.path(), "velmar", "xxPIPE.TID\nZERO.TID\n");
  EXPECT_EQ(screen.status, 3) << screen.err;
  expect_rows_at(screen.rows, {{9, "DATA FILE NAME ="}, {10, "FILE NOT FOUND - RETYPE"}});
}

TEST(BadFilesVelmar, DirectoriesNamedLikeTheFiles) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path() / "STALIST.T&C");
  fs::create_directory(scratch.path() / "HONOLULU.TID");
  const Screen25 screen = run(scratch.path(), "velmar", "xxHONOLULU.TID\n");
  EXPECT_EQ(screen.status, 3) << screen.err;
  expect_rows_at(screen.rows,
                 {{7, "STALIST.T&C FILE MISSING"},
                  {8, "DATA FILE NAME ="},
                  {9, "FILE NOT FOUND - RETYPE (STATIONS ARE STORED BY velcon OR velimport)"}});
}

}  // namespace
