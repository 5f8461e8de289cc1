// The one station lookup over the installed databases, as a new user meets it outside a
// station directory: veltide takes the clearly first station and says so on standard error,
// refuses the others with their candidates best first, suggests spellings from both
// databases, finds the world database's stations and predicts them as velimport's import of
// them predicts, and reads a station both databases hold from the one named by --db.
#include <gtest/gtest.h>

#include <filesystem>

#include "extra/velimport/database_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "support/test_support.h"
#include "tools/databases/neaps_database.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The lines of a text report after its heading (its first line after the blank one).
std::string predictions_of(const std::string& out) {
  const std::size_t blank = out.find("\n\n");
  return blank == std::string::npos ? out : out.substr(blank + 2);
}

constexpr const char* xtide = "harmonics-dwf-20191229-free.tcd";

TEST(StationLookup, TodaysNamesAndTheirOutcomes) {
  SKIP_WITHOUT_DATABASE();
  const bool world = neaps_installed();
  const std::string world_name = std::string("@neaps/tide-database ") + neaps_database_version;
  struct Case {
    std::vector<std::string> arguments;  // before the name
    std::string name;
    bool needs_world;
    int status;
    std::string origin;     // the report's second line holds it (status 0)
    std::string err_first;  // standard error's first line begins with it ("": none)
    std::string candidate;  // the first candidate listed (status 2), "" for none
  };
  const std::vector<Case> cases = {
      // Boston Light begins with the word too, but Boston's place is "Boston".
      {{},
       "Boston",
       false,
       0,
       std::string(xtide) + " #74",
       "veltide: took Boston, Boston Harbor, Massachusetts (" + std::string(xtide) +
           " #74), the first of",
       ""},
      // The tide station, not the current stations of Port Townsend Canal.
      {{},
       "Port Townsend",
       false,
       0,
       std::string(xtide) + " #777",
       "veltide: took Port Townsend (Point Hudson), Admiralty Inlet, Washington",
       ""},
      {{},
       "Seatle",
       false,
       2,
       "",
       "veltide: no station's name contains \"Seatle\"; did you mean:",
       "#787  Seattle, Puget Sound, Washington"},
      {{},
       "Bostn",
       false,
       2,
       "",
       "veltide: no station's name contains \"Bostn\"; did you mean:",
       "#74  Boston, Boston Harbor, Massachusetts"},
      {{}, "San", false, 2, "", "veltide: ", ""},
      // A hydraulic current and a tide station begin with the words, neither a reference tide
      // station: refused, the reference station first.
      {{},
       "Hell Gate",
       false,
       2,
       "",
       "veltide: ",
       "#3  Hell Gate (off Mill Rock), New York Current"},
      // Only the world database has Brest; --db names either database.
      {{}, "Brest", true, 0, world_name + " ticon/brest-822-fra-uhslc_fd", "", ""},
      {{"--db", "neaps"}, "brest", true, 0, world_name + " ticon/brest-822-fra-uhslc_fd", "", ""},
      {{"--db", expected_database_path},
       "Brest",
       false,
       2,
       "",
       "veltide: no station's name contains \"Brest\"",
       ""},
      // A CC BY-NC 4.0 station of the world database.
      {{}, "Aigio", true, 0, world_name + " ticon/aigio-aig-grc-cmems", "", ""},
      // In both databases (NOAA 9447130): xtide-data's unless --db names the world's.
      {{}, "Seattle, Puget Sound, Washington", false, 0, std::string(xtide) + " #787", "", ""},
      {{"--db", "neaps"}, "Seattle", true, 0, world_name + " noaa/9447130", "", ""},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_world && !world) continue;
    std::vector<std::string> arguments = {"--from", "2027-01-05", "--days", "1"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(c.name);
    const ProgramRun run = veltide(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    // The line that says a database is being indexed (once, on its first use) is no part of
    // the lookup's answer.
    std::vector<std::string> err;
    for (const std::string& line : lines_of(run.err))
      if (!line.starts_with("veltide: checking ")) err.push_back(line);
    if (c.err_first.empty()) {
      EXPECT_TRUE(err.empty()) << run.err;
    } else {
      ASSERT_FALSE(err.empty());
      EXPECT_TRUE(err.front().starts_with(c.err_first)) << run.err;
    }
    if (c.status == 0) {
      // One line at most on standard error, the report on standard output.
      EXPECT_LE(err.size(), 1u) << run.err;
      const std::vector<std::string> out = lines_of(run.out);
      ASSERT_GE(out.size(), 2u);
      EXPECT_TRUE(out[1].ends_with(c.origin)) << run.out;
    } else {
      EXPECT_TRUE(run.out.empty());
      if (!c.candidate.empty()) {
        ASSERT_GE(err.size(), 2u) << run.err;
        // "  (also noaa/...)" follows where the world database holds the station too.
        EXPECT_TRUE(err[1].starts_with("  " + c.candidate)) << run.err;
      }
    }
  }
}

// A world station predicted directly gives the highs and lows that the station velimport
// imports gives: the same conversion.
TEST(StationLookup, AWorldStationIsPredictedAsItsImport) {
  if (!neaps_installed()) GTEST_SKIP() << "@neaps/tide-database is not installed";
  for (const char* id : {"ticon/brest-822-fra-uhslc_fd", "ticon/aigio-aig-grc-cmems"}) {
    SCOPED_TRACE(id);
    ScratchDirectory scratch;
    const ProgramRun direct = veltide({"--from", "2027-01-05", "--days", "3", id});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const ProgramRun imported =
        run_program_headless({VELIMPORT_BINARY, "--db", "neaps", "--as", "WORLD", id}, "");
    ASSERT_EQ(imported.status, 0) << imported.err;
    const ProgramRun from_file = veltide({"--from", "2027-01-05", "--days", "3", "WORLD.TID"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(predictions_of(direct.out), predictions_of(from_file.out));
    EXPECT_NE(predictions_of(direct.out).find(" high "), std::string::npos) << direct.out;
  }
}

// velimport takes only an unmistakable name, now from both databases: the exact world name
// of a station both hold imports xtide-data's record; a world station by its name; a
// misspelling gets suggestions from both.
TEST(StationLookup, VelimportSearchesTheWorldDatabaseBesideXtideData) {
  SKIP_WITHOUT_DATABASE();
  if (!neaps_installed()) GTEST_SKIP() << "@neaps/tide-database is not installed";
  ScratchDirectory scratch;
  const ProgramRun boston = run_program_headless({VELIMPORT_BINARY, "Boston"}, "");
  EXPECT_EQ(boston.status, 0) << boston.err;
  EXPECT_TRUE(boston.out.starts_with("Boston, Boston Harbor, Massachusetts (#74)")) << boston.out;
  const ProgramRun brest = run_program_headless({VELIMPORT_BINARY, "Brest"}, "");
  EXPECT_EQ(brest.status, 0) << brest.err;
  EXPECT_TRUE(brest.out.starts_with("Brest (ticon/brest-822-fra-uhslc_fd)")) << brest.out;
  const ProgramRun bostn = run_program_headless({VELIMPORT_BINARY, "Bostn"}, "");
  EXPECT_EQ(bostn.status, 1);
  const std::vector<std::string> err = lines_of(bostn.err);
  ASSERT_GE(err.size(), 3u) << bostn.err;
  EXPECT_EQ(err[0], "velimport: no station's name contains \"Bostn\"; did you mean:");
  EXPECT_EQ(err[1], "  #74  Boston, Boston Harbor, Massachusetts  (also noaa/8443970)");
  EXPECT_NE(bostn.err.find("  noaa/BOS1111  Boston Harbor (Deer Island Light)"), std::string::npos)
      << bostn.err;
  EXPECT_EQ(err.back(), "velimport: no file changed");
}

}  // namespace
