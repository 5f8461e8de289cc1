// The station list's names of every station of both installed databases: each within the
// record's 40 characters, and no two alike (case, accents and punctuation aside), across
// xtide-data and the world tide database.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "common/cp437.h"
#include "extra/velimport/database_test_support.h"
#include "extra/velimport/velimport_run.h"
#include "prediction/station_ranking.h"
#include "support/test_support.h"
#include "tools/databases/database_lookup.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/neaps_conversion.h"
#include "tools/databases/neaps_database.h"

namespace {

// The names that read alike, with how many share each.
std::map<std::string, int> alike(const std::vector<std::string>& names) {
  std::map<std::string, int> count;
  for (const std::string& name : names) ++count[folded_name(name)];
  std::erase_if(count, [](const auto& entry) { return entry.second < 2; });
  return count;
}

TEST(ListNames, NoTwoStationsOfBothDatabasesAlike) {
  SKIP_WITHOUT_DATABASE();
  const std::vector<StationSummary> xtide = database_stations();
  const std::vector<std::string> xtide_names = xtide_list_names(xtide);
  ASSERT_EQ(xtide_names.size(), xtide.size());
  EXPECT_EQ(xtide.size(), 5407u);  // xtide-data 20191229's reference and subordinate stations
  for (const std::string& name : xtide_names) EXPECT_LE(utf8_to_cp437(name).size(), 40u) << name;
  EXPECT_TRUE(alike(xtide_names).empty()) << alike(xtide_names).begin()->first;
  // Depths stay readable instead of a cut name and a number.
  const auto anderson = std::find_if(
      xtide.begin(), xtide.end(), [](const StationSummary& s) { return s.record_number == 1266; });
  ASSERT_NE(anderson, xtide.end());
  EXPECT_EQ(xtide_names[static_cast<std::size_t>(anderson - xtide.begin())],
            "Anderson Pt., E. of, Colvos Pass. (D. 61");

  if (!neaps_installed()) GTEST_SKIP() << "@neaps/tide-database is not installed";
  const std::vector<NeapsStation>& world = neaps_stations();
  std::set<std::string> taken;
  for (const std::string& name : xtide_names) taken.insert(folded_name(name));
  const std::vector<std::string> world_names = neaps_list_names(world, taken);
  ASSERT_EQ(world_names.size(), world.size());
  EXPECT_EQ(world.size(), 8721u);
  std::size_t importable = 0;
  for (std::size_t i = 0; i < world.size(); ++i) {
    const NeapsStation& s = world[i];
    const NeapsStation* reference = nullptr;
    if (s.subordinate && s.offsets)
      for (const NeapsStation& r : world)
        if (r.id == s.offsets->reference) reference = &r;
    if (!neaps_import_refusal(s, reference)) ++importable;
    EXPECT_LE(utf8_to_cp437(world_names[i]).size(), 40u) << world_names[i];
  }
  EXPECT_EQ(importable, 8660u);
  std::vector<std::string> all = xtide_names;
  all.insert(all.end(), world_names.begin(), world_names.end());
  const std::map<std::string, int> both = alike(all);
  EXPECT_TRUE(both.empty()) << both.size() << " names alike, such as " << both.begin()->first;

  // The rule's steps, by stations the rule was made for.
  std::map<std::string, std::string> by_id;
  for (std::size_t i = 0; i < world.size(); ++i) by_id[world[i].id] = world_names[i];
  EXPECT_EQ(by_id["ticon/brest-822-fra-uhslc_fd"], "Brest");
  EXPECT_EQ(by_id["ticon/crms0119-crms0119-usa-crms"], "Port Sulphur, LA, US (crms0119)");
  EXPECT_EQ(by_id["noaa/NYH1924@6"].substr(0, 9), "Hell Gate");
}

// A refused station is marked in the list with the reason, and its refusal names its id;
// "--near LAT LON" is "--near=LAT,LON".
TEST(ListNames, RefusedStationsAreMarkedAndNamedByTheirIds) {
  SKIP_WITHOUT_DATABASE();
  ScratchDirectory scratch;
  const ProgramRun listed = velimport({"--list", "Eagle Point, Galveston"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::string eagle;
  for (const std::string& line : output_lines(listed.out))
    if (line.starts_with("  #3000")) eagle = line;
  EXPECT_TRUE(
      contains(eagle, "(not importable: its time differences +5:34 and +2:38 are 2.5 hours"))
      << listed.out;
  const ProgramRun refused = velimport({"#3000"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(contains(refused.err, "Eagle Point, Galveston Bay, Texas (sub) (#3000): its time"))
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists("STALIST.T&C"));

  const ProgramRun apart = velimport({"--near", "-33.86", "151.21", "3"});
  const ProgramRun joined = velimport({"--near=-33.86,151.21", "3"});
  EXPECT_EQ(apart.status, 0) << apart.err;
  EXPECT_EQ(apart.out, joined.out);
  EXPECT_EQ(output_lines(apart.out).size(), 4u) << apart.out;
}

}  // namespace
