// Looking back at scrolled rows in a real 80 x 25 terminal: a month of highs and lows paged
// back to its heading at the report's end, and a list of 300 stations paged back to its
// first row while the file name is half typed. The date is fixed with faketime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp437.h"
#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

using Rows = TmuxSession::Rows;

std::vector<std::string> velmar_command(const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> argv = {"/usr/bin/faketime", "2024-07-04 12:00:00",
                                   built_program("velmar").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Rows first..first+23 of `all`, then row 25.
Rows page(const Rows& all, std::size_t first, const std::string& row25) {
  Rows rows(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first) + 24);
  rows.push_back(row25);
  return rows;
}

// Sends a key and waits until the pane shows `want`.
bool key_shows(TmuxSession& tmux, const std::string& key, const Rows& want) {
  tmux.send_keys({key});
  return tmux.wait_for([&want](const Rows& rows) { return rows == want; });
}

// The printed report up to its form feed as lines, UTF-8.
Rows printed_lines(const std::filesystem::path& printer_file) {
  std::string bytes = read_file_bytes(printer_file);
  bytes = bytes.substr(0, bytes.find('\f'));
  Rows lines;
  for (std::size_t at = 0; at <= bytes.size();) {
    const std::size_t end = std::min(bytes.find("\r\n", at), bytes.size());
    lines.push_back(cp437_to_utf8(bytes.substr(at, end - at)));
    at = end + 2;
  }
  return lines;
}

TEST(ScrollbackInATerminal, MonthOfHighsAndLowsPagedBackToItsHeading) {
  ScratchDirectory scratch;
  for (const char* name : {"STALIST.T&C", "HONOLULU.TID"}) {
    write_file_bytes(scratch.path() / name,
                     read_file_bytes(fixture_path(std::string("../../stations/") + name)));
  }
  TmuxOptions options;
  options.directory = scratch.path();
  TmuxSession tmux = TmuxSession::start_program(velmar_command({"--printer", "out.prn"}), options);
  ASSERT_TRUE(tmux.wait_for_text("Version 1.5")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
  tmux.send_text("x");
  for (const auto& [answer, next] : std::vector<std::pair<std::string, std::string>>{
           {"", "DATA FILE NAME ="},
           {"HONOLULU.TID", "STARTING DATE"},
           {"2024/07/01", "ENDING   DATE"},
           {"2024/07/31", "DISPLAY ASTRONOMICAL FACTORS"},
           {"N", "HIGHS AND LOWS"},
           {"Y", "PRINT"},
           {"Y", "HIT ANY KEY TO CONTINUE."}}) {
    if (!answer.empty()) {
      tmux.send_text(answer);
      tmux.send_keys({"Enter"});
    }
    ASSERT_TRUE(tmux.wait_for_text(next)) << next << "\n" << tmux.dump();
  }
  const Rows live = tmux.rows();
  const std::string row25 = std::string(26, ' ') + "HIT ANY KEY TO CONTINUE.";
  ASSERT_EQ(live.back(), row25) << tmux.dump();

  // The printed copy holds the same lines as the screen: the heading and one line a date.
  const Rows all = printed_lines(scratch.path() / "out.prn");
  const Rows heading = {title_row(),
                        "",
                        "Honolulu, Honolulu Hbr., Oahu I., HI     21\u00B018.4'N "
                        "157\u00B052.0'W--(HONOLULU.TID)",
                        "",
                        "HIGHS AND LOWS IN FEET.",
                        "",
                        "LOCAL STANDARD TIME - ADD ONE HOUR FOR DAYLIGHT SAVINGS TIME.",
                        "",
                        "YEAR MO DA     TIME    HT      TIME    HT      TIME    HT      TIME    HT",
                        ""};
  ASSERT_GT(all.size(), heading.size() + 31);
  ASSERT_EQ(Rows(all.begin(), all.begin() + 10), heading);
  EXPECT_EQ(all[10].substr(0, 10), "2024/07/01");
  const std::size_t kept = all.size() - 24;
  ASSERT_EQ(page(all, kept, row25), live) << tmux.dump();

  // PgUp, a page at a time, up to the title row.
  for (std::size_t back = 24;; back += 24) {
    const std::size_t first = back >= kept ? 0 : kept - back;
    ASSERT_TRUE(key_shows(tmux, "PPage", page(all, first, row25))) << back << " rows back\n"
                                                                   << tmux.dump();
    if (first == 0) break;
  }
  // PgDn a page forward (a month scrolls less than a page: back to the last rows).
  ASSERT_TRUE(key_shows(tmux, "NPage", page(all, std::min<std::size_t>(kept, 24), row25)))
      << tmux.dump();
  ASSERT_TRUE(key_shows(tmux, "Home", page(all, 0, row25))) << tmux.dump();
  ASSERT_TRUE(key_shows(tmux, "End", live)) << tmux.dump();
  // Any other key leaves the report, as it always did.
  ASSERT_TRUE(key_shows(tmux, "Home", page(all, 0, row25))) << tmux.dump();
  tmux.send_text("x");
  EXPECT_TRUE(tmux.wait_for_text("COMPUTE HOURLY HEIGHTS (Y/N) ?")) << tmux.dump();
}

TEST(ScrollbackInATerminal, ListOf300StationsPagedBackToItsFirstRow) {
  ScratchDirectory scratch;
  std::string list;
  Rows all = {title_row(),
              "",
              "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:",
              "",
              "STATION" + std::string(56, ' ') + "DATA FILE NAME",
              ""};
  for (int i = 1; i <= 300; ++i) {
    const std::string name = i == 300 ? "HONOLULU, OAHU, HAWAII" : "STATION " + std::to_string(i);
    const std::string file = i == 300 ? "HONOLULU.TID" : "S" + std::to_string(i) + ".TID";
    list += record(name, file) + "\r\n";
    all.push_back(shown(name, file));
  }
  write_file_bytes(scratch.path() / "STALIST.T&C", list + "\x1A");
  write_file_bytes(scratch.path() / "HONOLULU.TID", station_file());
  all.insert(all.end(), {"", "DATA FILE NAME = HONO"});
  const std::size_t kept = all.size() - 24;  // 284

  TmuxOptions options;
  options.directory = scratch.path();
  TmuxSession tmux = TmuxSession::start_program(velmar_command(), options);
  ASSERT_TRUE(tmux.wait_for_text("Version 1.5")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME =")) << tmux.dump();
  tmux.send_text("HONO");
  const Rows live = page(all, kept, "");
  ASSERT_TRUE(tmux.wait_for([&live](const Rows& rows) { return rows == live; })) << tmux.dump();

  ASSERT_TRUE(key_shows(tmux, "PPage", page(all, kept - 24, ""))) << tmux.dump();
  ASSERT_TRUE(key_shows(tmux, "Home", page(all, 0, ""))) << tmux.dump();
  ASSERT_TRUE(key_shows(tmux, "NPage", page(all, 24, ""))) << tmux.dump();
  ASSERT_TRUE(key_shows(tmux, "Home", page(all, 0, ""))) << tmux.dump();
  // The name goes on where it was left.
  tmux.send_text("LULU.TID");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("STARTING DATE (YYYY/MM/DD) =")) << tmux.dump();
  const Rows rows = tmux.rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "DATA FILE NAME = HONOLULU.TID"), rows.end())
      << tmux.dump();
  EXPECT_NE(std::find(rows.begin(), rows.end(), shown("HONOLULU, OAHU, HAWAII", "HONOLULU.TID")),
            rows.end())
      << tmux.dump();
}

}  // namespace
