// Tests of the station list STALIST.T&C: reading it back and appending records.
#include "stationfiles/station_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_system.h"
#include "support/test_support.h"

namespace {

// The end-of-file marker as a one-character string, so that it can be joined to records with +.
const std::string eof(1, '\x1A');

// A 79-character record whose name field starts with `name` and whose file name is `file`.
std::string record(const std::string& name, const std::string& file) {
  // The quote and the name are padded or cut to 41 characters, and the position text adds 24,
  // which makes 65. The file name fills up to 77, and the ")" and closing quote complete 79. A
  // longer name or file name is cut by resize(), so the length holds for every input.
  std::string r = "\"" + name;
  r.resize(41, ' ');
  r += " 41\xF8"
       "23.5'N 070\xF8"
       "45.1'W--(";
  r += file;
  r.resize(77, ' ');
  return r + ")\"";
}

// What the list reader returns for a whole record: the 77 characters without the quotes.
std::string title(const std::string& quoted) { return quoted.substr(1, 77); }

// Only the last record is tested for being whole. Cut at 60 characters it is dropped, but all 79
// without a line end are enough to keep it. A short line further up is kept: 60 characters less
// the opening quote give a title of 59.
TEST(ParseStationList, RecordsUntilTheMarkerOrTheEnd) {
  const std::string a = record("PORT, INLET, NORTH", "ABC.CUR");
  const std::string b = record("BAYPORT", "BAYPORT1.TID");
  struct {
    const char* what;
    std::string contents;
    std::vector<std::string> want;
  } cases[] = {
      {"empty list", "", {}},
      {"marker only", eof, {}},
      {"two records", a + "\r\n" + b + "\r\n" + eof, {title(a), title(b)}},
      {"LF-only lines, no marker", a + "\n" + b + "\n", {title(a), title(b)}},
      {"filler after the marker",
       a + "\r\n" + eof + "\"FILLER\"\r\n" + std::string(40, 'x'),
       {title(a)}},
      {"empty lines at the end", a + "\r\n\r\n\r\n" + eof, {title(a)}},
      {"the last record cut off", a + "\r\n" + b.substr(0, 60) + "\r\n" + eof, {title(a)}},
      {"the last record with NUL bytes",
       a + "\r\n" + b.substr(0, 60) + std::string(19, '\0'),
       {title(a)}},
      {"the last record without its line end", a + "\r\n" + b, {title(a), title(b)}},
      {"a cut record before the last is read as it stands",
       a.substr(0, 60) + "\r\n" + b + "\r\n",
       {a.substr(1, 59), title(b)}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_station_list(c.contents), c.want) << c.what;
}

TEST(ReadStationList, MissingListIsNotFoundAndAnyCaseOfTheNameIsRead) {
  ScratchDirectory scratch;
  // A missing list is an ordinary result and not a failure.
  EXPECT_FALSE(read_station_list(110).found);
  const std::string a = record("PORT", "P.TID");
  write_file_bytes("stalist.t&c", a + "\r\n" + eof);
  const StationListing listing = read_station_list(110);
  EXPECT_TRUE(listing.found);
  EXPECT_EQ(listing.titles, std::vector<std::string>{title(a)});
}

// Every expected result ends with the new record, its line end and one marker. The filler cases
// are sized to the blocks: 81 bytes of line, the marker and 46 of filler make 128. Three lines and
// an empty one make 245, and the marker with 10 more bytes 256; the empty line before the marker
// is kept. In the unfinished append the record lacks its opening quote, so the old marker still
// stands in front of it.
TEST(AppendStationRecord, PlacesTheRecordAndMarkerByTheBlockRule) {
  const std::string a = record("FIRST", "A.TID");
  const std::string b = record("SECOND", "B.CUR");
  const std::string line_a = a + "\r\n";  // 81 bytes
  const std::string line_b = b + "\r\n";
  struct {
    const char* what;
    std::string before;
    std::string want_after;
  } cases[] = {
      {"missing list is created", "", line_b + eof},
      {"marker at the end", line_a + eof, line_a + line_b + eof},
      // The last 128-byte block holds the marker and filler up to 128 bytes: the record goes
      // directly after the last line and the filler is gone.
      {"marker and filler in the last block", line_a + eof + std::string(46, 'F'),
       line_a + line_b + eof},
      {"marker in the first bytes of the last block",
       line_a + line_a + line_a + "\r\n" + eof + std::string(10, '\x1A'),
       line_a + line_a + line_a + "\r\n" + line_b + eof},
      {"no marker", line_a, line_a + line_b + eof},
      // The first marker ends the list for every reader: the record goes there when what
      // follows holds no line (filler, more markers, the rest of an unfinished append).
      {"marker before the last block", line_a + eof + std::string(130, 'F'), line_a + line_b + eof},
      {"list padded with markers to 1,024 bytes", line_a + std::string(1024 - 81, '\x1A'),
       line_a + line_b + eof},
      {"an unfinished append after the marker", line_a + eof + b.substr(1) + "\r\n" + eof,
       line_a + line_b + eof},
      // A last line left unfinished is written over; one lacking only its line end is kept.
      {"last record cut off", line_a + a.substr(0, 50), line_a + line_b + eof},
      {"last record cut off, then NUL bytes", line_a + a.substr(0, 50) + std::string(33, '\0'),
       line_a + line_b + eof},
      {"the final marker replaced by a quotation mark", line_a + "\"", line_a + line_b + eof},
      {"last line without a line end", a + eof, line_a + line_b + eof},
  };
  for (const auto& c : cases) {
    ScratchDirectory scratch;
    // An empty `before` stands for no file at all, not for a file of zero bytes.
    if (!c.before.empty()) write_file_bytes(station_list_name, c.before);
    append_station_record(b, 431);
    EXPECT_EQ(read_file_bytes(station_list_name), c.want_after) << c.what;
  }
}

// Each append has to overwrite the marker left by the one before; otherwise the reader would stop
// after the first record. Equal records are not merged.
TEST(AppendStationRecord, AppendedRecordsListInStoringOrderTwiceIfStoredTwice) {
  ScratchDirectory scratch;
  const std::string a = record("PORT, INLET, NORTH", "ABC.CUR");
  const std::string b = record("BAYPORT", "BAYPORT1.TID");
  append_station_record(a, 431);
  append_station_record(b, 431);
  append_station_record(a, 431);
  EXPECT_EQ(read_station_list(110).titles,
            (std::vector<std::string>{title(a), title(b), title(a)}));
}

TEST(AppendStationRecord, FailedWriteLeavesTheListAsItWas) {
  ScratchDirectory scratch;
  // The filler after the marker makes the check stricter: a failed append may not even trim the
  // end of the list.
  const std::string before = record("FIRST", "A.TID") + "\r\n" + eof + std::string(46, 'F');
  write_file_bytes(station_list_name, before);
  set_injected_write_errno(ENOSPC);
  // Both stay -1 if nothing is thrown, so the comparisons below fail in that case.
  int code = -1;
  int where = -1;
  try {
    append_station_record(record("SECOND", "B.CUR"), 454);
  } catch (const Failure& failure) {
    code = failure.code;
    where = failure.location;
  }
  // The injected error outlasts the call, so it is switched off before later writes, including
  // those of other tests, can meet it.
  set_injected_write_errno(0);
  EXPECT_EQ(code, failure_code::disk_full);
  EXPECT_EQ(where, 454);
  // The old bytes must be there in full, filler included.
  EXPECT_EQ(read_file_bytes(station_list_name), before);
}

}  // namespace
