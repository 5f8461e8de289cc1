// The station prompt in a real 80 x 25 terminal with the example stations: a part of
// listed names shows those stations below the answer (names beginning with it first), and
// a name without its extension
// takes the one data file it names. The date is fixed with faketime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/test_support.h"
#include "velmar/velmar_dialogue_fixture.h"

using namespace velmar_fixture;

namespace {

using Rows = TmuxSession::Rows;

TEST(StationPromptInATerminal, APartOfNamesListsThoseAndANameWithoutExtensionIsTaken) {
  ScratchDirectory scratch;
  // Only two data files are copied beside the station list, yet the screen expected below lists
  // eight stations, so a station can be listed without its data file being in the directory.
  for (const char* name : {"STALIST.T&C", "SEATTLE.TID", "SANDIEGO.CUR"}) {
    write_file_bytes(scratch.path() / name,
                     read_file_bytes(fixture_path(std::string("../../stations/") + name)));
  }
  TmuxOptions options;
  options.directory = scratch.path();
  // The date and time must stay one argument. The pane's shell runs the command as a quoted "$@",
  // so the space inside is kept.
  TmuxSession tmux = TmuxSession::start_program(
      {"/usr/bin/faketime", "2024-07-04 12:00:00", built_program("velmar").string()}, options);
  // Each key is sent only once the text of its screen has appeared, so that it answers that screen
  // and not an earlier one.
  ASSERT_TRUE(tmux.wait_for_text("Version 1.5")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("NOTICE")) << tmux.dump();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("DATA FILE NAME =")) << tmux.dump();

  const std::string seattle =
      "Seattle, Puget Sound, Washington         47\u00B036.2'N 122\u00B020.4'W--(SEATTLE.TID )";
  const std::string san_francisco =
      "San Francisco, San Francisco Bay, CA     37\u00B048.4'N 122\u00B028.0'W--(SANFRANC.TID)";
  const std::string sandy_hook =
      "Sandy Hook, New Jersey                   40\u00B028.0'N 074\u00B000.6'W--(SANDYHOO.TID)";
  const std::string san_diego =
      "San Diego Bay entrance, CA Current       32\u00B040.9'N 117\u00B013.8'W--(SANDIEGO.CUR)";
  // All 25 rows of the pane, blank ones included, because the rows are compared as a whole.
  // Trailing blanks are cut when the pane is read, so the open prompt ends at its equals sign.
  Rows want = {
      title_row(),
      "",
      "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:",
      "",
      "STATION" + std::string(56, ' ') + "DATA FILE NAME",
      "",
      seattle,
      san_francisco,
      "Honolulu, Honolulu Hbr., Oahu I., HI     21\u00B018.4'N 157\u00B052.0'W--(HONOLULU.TID)",
      "Key West, Florida                        24\u00B033.0'N 081\u00B048.5'W--(KEYWEST.TID )",
      sandy_hook,
      "Boston, Boston Harbor, Massachusetts     42\u00B021.2'N 071\u00B003.0'W--(BOSTON.TID  )",
      san_diego,
      "Hell Gate (off Mill Rock), NY Current    40\u00B046.7'N 073\u00B056.3'W--(HELLGATE.CUR)",
      "",
      "DATA FILE NAME = san",
      "STATIONS WITH THAT IN THEIR NAMES - TYPE THE DATA FILE NAME:",
      san_francisco,
      san_diego,
      sandy_hook,
      "DATA FILE NAME =",
      "",
      "",
      "",
      ""};
  // Lower case finds "San" too. The matches are not in list order: San Diego comes before Sandy
  // Hook here but after it in the full list.
  tmux.send_text("san");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for([&want](const Rows& rows) { return rows == want; })) << tmux.dump();

  tmux.send_text("seattle");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("STARTING DATE (YYYY/MM/DD) =")) << tmux.dump();
  // Indexes count from 0: row 20 is the second prompt, left open by the first answer, now with the
  // name as typed and no extension added.
  const Rows rows = tmux.rows();
  EXPECT_EQ(rows[20], "DATA FILE NAME = seattle") << tmux.dump();
  EXPECT_EQ(rows[22], "STARTING DATE (YYYY/MM/DD) =") << tmux.dump();
}

}  // namespace
