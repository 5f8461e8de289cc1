// A station list of a gigabyte: velmar lists it and velimport stores into it while their
// memory stays small, since neither holds the list whole nor keeps its records.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t list_bytes = std::uint64_t{1} << 30;
constexpr int written_records = 700'000;  // 57 MB of the list written; the rest is a hole

std::string record(int n) {
  char text[80];
  std::snprintf(text, sizeof text, "\"STATION %07d", n);
  std::string r = text;
  r.resize(41, '-');
  r += " 47\xF8"
       "36.2'N 122\xF8"
       "20.3'W--(";
  std::snprintf(text, sizeof text, "S%07d.TID", n);
  r += text;
  r.resize(77, ' ');
  return r + ")\"";
}

TEST(GigabyteList, VelmarListsItAndVelimportStoresIntoItInLittleMemory) {
  // AddressSanitizer keeps freed memory in quarantine (256 MiB): its resident sizes say
  // nothing of what the programs hold.
  if (VELMAR_SANITIZED) GTEST_SKIP() << "peak memory is measured in the plain build only";
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const std::uint64_t room = fs::space(scratch.path()).available;
  if (room < 256u * 1024 * 1024)
    GTEST_SKIP() << "the gigabyte list needs 256 MiB free where the test runs; " << room
                 << " bytes are";
  {
    // Records, a hole of NUL bytes (one long line) up to nearly a gigabyte, two more
    // records and the marker.
    std::ofstream list("STALIST.T&C", std::ios::binary);
    std::string block;
    for (int n = 1; n <= written_records; ++n) {
      block += record(n) + "\r\n";
      if (block.size() > (1 << 20)) {
        list << block;
        block.clear();
      }
    }
    list << block;
    list.seekp(static_cast<std::streamoff>(list_bytes - 2 * 81 - 1 - 2));
    list << "\r\n"
         << record(written_records + 1) << "\r\n"
         << record(written_records + 2) << "\r\n\x1A";
  }
  ASSERT_EQ(fs::file_size("STALIST.T&C"), list_bytes);

  const ProgramRun velmar = run_program_headless({VELMAR_BINARY}, "xx");
  EXPECT_EQ(velmar.status, 3);
  EXPECT_NE(velmar.out.find(record(written_records + 2).substr(1, 20)), std::string::npos)
      << velmar.out;
  EXPECT_LT(velmar.peak_kib, 64 * 1024) << "KiB resident, velmar";

  const ProgramRun velimport = run_program_headless({VELIMPORT_BINARY, "seattle"}, "");
  EXPECT_EQ(velimport.status, 0);
  EXPECT_NE(velimport.out.find("added to STALIST.T&C"), std::string::npos) << velimport.out;
  EXPECT_LT(velimport.peak_kib, 64 * 1024) << "KiB resident, velimport";
  EXPECT_EQ(fs::file_size("STALIST.T&C"), list_bytes + 81);
}

}  // namespace
