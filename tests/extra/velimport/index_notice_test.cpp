// The line that says a database is being indexed: on a terminal, when building the index
// takes more than a second (a node slowed by a second and a half makes sure it does), and
// not again once the index is kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "tools/databases/neaps_database.h"

namespace {

namespace fs = std::filesystem;

TEST(IndexNotice, IsShownOnATerminalWhileTheIndexIsBuiltAndNotOnceItIsKept) {
  if (!fs::is_regular_file(fs::path(neaps_directory()) / neaps_record_name))
    GTEST_SKIP() << "@neaps/tide-database is not installed with its record in " << neaps_directory()
                 << " (scripts/install-packages)";
  ScratchDirectory scratch;
  const fs::path slow_node = scratch.path() / "slow-node";
  write_file_bytes(slow_node, "#!/bin/sh\nsleep 1.5\nexec /usr/bin/node \"$@\"\n");
  fs::permissions(slow_node, fs::perms::owner_all);
  const fs::path cache = scratch.path() / "cache";
  TmuxOptions options;
  options.columns = 300;  // the notice on one row
  options.environment = {{"XDG_CACHE_HOME", cache.string()}, {"VELMAR_NODE", slow_node.string()}};
  const std::string notice =
      "velimport: checking " + (fs::path(neaps_directory()) / neaps_database_file).string() +
      " and indexing its stations (once: the index is kept in " + (cache / "velmar").string() + ")";
  auto shown = [](const TmuxSession::Rows& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
  };
  {
    TmuxSession first =
        TmuxSession::start_program({VELIMPORT_BINARY, "--db", "neaps", "--list", "brest"}, options);
    ASSERT_EQ(first.wait_exit(std::chrono::seconds(30)), 0) << first.dump();
    EXPECT_NE(shown(first.rows()).find(notice), std::string::npos) << first.dump();
  }
  TmuxSession second =
      TmuxSession::start_program({VELIMPORT_BINARY, "--db", "neaps", "--list", "brest"}, options);
  ASSERT_EQ(second.wait_exit(std::chrono::seconds(30)), 0) << second.dump();
  EXPECT_EQ(shown(second.rows()).find("indexing"), std::string::npos) << second.dump();
  EXPECT_NE(shown(second.rows()).find("1 reference and 0 subordinate stations"), std::string::npos);
}

}  // namespace
