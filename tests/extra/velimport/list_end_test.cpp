// The end of the station list as velimport stores into it and velmar shows it: a list
// whose final marker was lost under a partial record, lists padded with markers, and lists
// whose records go on after an early marker, where a store is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "e2e/program_run.h"
#include "extra/velimport/database_test_support.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string marker(1, '\x1A');

// A 79-character record of a station stored by hand.
std::string record(const std::string& name, const std::string& file) {
  std::string r = "\"" + name;
  r.resize(41, '-');
  r += " 47\xF8"
       "36.2'N 122\xF8"
       "20.3'W--(";
  r += file;
  r.resize(77, ' ');
  return r + ")\"";
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ProgramRun velimport_here(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELIMPORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "");
}

// velmar's station list rows, from row 7 to the row before the prompt.
std::vector<std::string> velmar_list_rows() {
  const ProgramRun run = run_program_headless({VELMAR_BINARY}, "xx");
  const std::vector<std::string> rows = output_lines(run.out);
  std::vector<std::string> shown;
  for (std::size_t row = 6; row < rows.size() && !rows[row].starts_with("DATA FILE NAME"); ++row)
    shown.push_back(rows[row]);
  return shown;
}

TEST(ListEnd, ImportsAfterATornOrPaddedEndAreListedWhole) {
  SKIP_WITHOUT_DATABASE();
  const std::string a = record("HAND STORED", "HAND.TID");
  const std::string shown_a = trimmed(cp437_to_utf8(a.substr(1, 77)));
  struct Case {
    const char* what;
    std::string list;
  };
  for (const Case& c : std::vector<Case>{
           // What a cut during an append of an older program left: the marker overwritten
           // by the first byte of a record that never reached the disk.
           {"the final marker replaced by a quotation mark", a + "\r\n\""},
           {"a record cut off after its position", a + "\r\n" + a.substr(0, 63)},
           {"a cut record of NUL bytes", a + "\r\n" + std::string(82, '\0')},
           {"padded with markers to 1,024 bytes", a + "\r\n" + std::string(1024 - 81, '\x1A')},
           {"a block of filler after the marker", a + "\r\n" + marker + std::string(300, 'F')},
       }) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    write_file_bytes("STALIST.T&C", c.list);
    const ProgramRun first = velimport_here({"seattle"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("added to STALIST.T&C"), std::string::npos) << first.out;
    // The import sees its record where it put it.
    const ProgramRun again = velimport_here({"seattle"});
    EXPECT_NE(again.out.find("already listed in STALIST.T&C"), std::string::npos) << again.out;
    const std::string list = read_file_bytes("STALIST.T&C");
    ASSERT_EQ(parse_station_list(list).size(), 2u) << list;
    EXPECT_EQ(list.substr(0, 82), a + "\r\n\"") << "the record follows the last whole one";
    EXPECT_TRUE(list.ends_with(")\"\r\n" + marker));
    const std::vector<std::string> rows = velmar_list_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], shown_a);
    EXPECT_TRUE(rows[1].ends_with("(SEATTLE.TID )")) << rows[1];
    EXPECT_EQ(rows[2], "");
  }
}

TEST(ListEnd, RecordsAfterAnEarlyMarkerRefuseTheStoreAndChangeNothing) {
  SKIP_WITHOUT_DATABASE();
  const std::string a = record("HAND STORED", "HAND.TID");
  const std::string b = record("HIDDEN", "HIDDEN.TID");
  struct Case {
    const char* what;
    std::string list_after_seattle;  // appended to the list that holds SEATTLE.TID's record
  };
  for (const Case& c : std::vector<Case>{
           {"a marker between two records", marker + b + "\r\n" + marker},
           {"a marker, padding and two records",
            std::string(200, '\x1A') + a + "\r\n" + b + "\r\n" + marker},
           {"records after a marker without one of their own", marker + "\r\n" + a + "\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    ASSERT_EQ(velimport_here({"seattle"}).status, 0);
    const std::string data = read_file_bytes("SEATTLE.TID");
    std::string list = read_file_bytes("STALIST.T&C");
    list.pop_back();  // its marker
    list += c.list_after_seattle;
    write_file_bytes("STALIST.T&C", list);
    for (const char* station : {"seattle", "#771"}) {
      const ProgramRun refused = velimport_here({station});
      EXPECT_EQ(refused.status, 1) << station;
      EXPECT_NE(refused.err.find("STALIST.T&C holds lines after its end-of-file marker"),
                std::string::npos)
          << refused.err;
    }
    EXPECT_EQ(read_file_bytes("STALIST.T&C"), list);
    EXPECT_EQ(read_file_bytes("SEATTLE.TID"), data);
    std::vector<std::string> names = directory_names(scratch.path());
    std::erase_if(names, [](const std::string& name) { return name.starts_with("."); });
    EXPECT_EQ(names, (std::vector<std::string>{"SEATTLE.TID", "STALIST.T&C"}));
  }
}

}  // namespace
