// The ranking of typed station names over a small set of candidates: the order of exact,
// beginning and holding names with kinds, the clearly first candidate, and the spelling
// suggestions.
#include "prediction/station_ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StationCandidate tide(const char* name, bool subordinate = false) {
  return {name, {}, "", subordinate, false};
}
StationCandidate current(const char* name, bool subordinate = false) {
  return {name, {}, "", subordinate, true};
}

const std::vector<StationCandidate> candidates = {
    tide("Amelia Earhart Dam, Mystic River, Boston Harbor, Massachusetts"),             // 0
    tide("Boston Light, Boston Harbor, Massachusetts"),                                 // 1
    tide("Boston, Boston Harbor, Massachusetts"),                                       // 2
    tide("Boston, Boston Harbor, Massachusetts", true),                                 // 3
    current("Boston Harbor (Deer Island Light) Current"),                               // 4
    current("Port Townsend Canal (Depth 15ft), Admiralty Inlet, Washington Current"),   // 5
    current("Port Townsend Canal (Depth 5.1ft), Admiralty Inlet, Washington Current"),  // 6
    tide("Port Townsend (Point Hudson), Admiralty Inlet, Washington"),                  // 7
    tide("Seattle, Puget Sound, Washington"),                                           // 8
    tide("Brest"),                                                                      // 9
    tide("Bahía Blanca, Argentina"),                                                    // 10
    current("The Race, Long Island Sound, Connecticut Current"),                        // 11
    tide("Port Townsend, Admiralty Inlet, Washington", true),                           // 12
};

TEST(StationRanking, FoldedNamesAreLowerCaseWithoutAccentsAndPunctuation) {
  EXPECT_EQ(folded_name("  Bahía  Blanca,ARGENTINA "), "bahia blanca argentina");
  EXPECT_EQ(folded_name("Ålesund / Straße (Øst)"), "alesund strasse ost");
  EXPECT_EQ(folded_name("Æbeltoft"), "aebeltoft");
  EXPECT_EQ(name_words("Port Townsend (Point Hudson)"),
            (std::vector<std::string>{"port", "townsend", "point", "hudson"}));
}

TEST(StationRanking, OrderIsExactThenBeginningThenHoldingWithReferencesAndTidesFirst) {
  struct Case {
    const char* typed;
    std::vector<std::size_t> order;
    std::vector<NameMatch> matches;
  };
  const NameMatch e = NameMatch::exact, p = NameMatch::place, b = NameMatch::begins,
                  h = NameMatch::holds;
  const Case cases[] = {
      // The exact name (reference before subordinate), then those holding the words.
      {"boston, boston harbor, massachusetts", {2, 3, 0, 1}, {e, e, h, h}},
      // The names whose place is the word, then those beginning with it (tide before
      // current), then those holding it.
      {"Boston", {2, 3, 1, 4, 0}, {p, p, b, b, h}},
      {"port townsend", {7, 12, 5, 6}, {p, p, b, b}},
      // "current" in the answer puts currents before tides.
      {"port townsend current", {5, 6}, {h, h}},
      {"boston current", {4}, {h}},
      // Accents and case aside; the words in any order when held.
      {"BAHIA", {10}, {b}},
      {"argentina bahía", {10}, {h}},
      {"race", {11}, {h}},
      {"  ", {}, {}},
      {"atlantis", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::vector<RankedCandidate> ranked = rank_candidates(c.typed, candidates);
    std::vector<std::size_t> order;
    std::vector<NameMatch> matches;
    for (const RankedCandidate& r : ranked) {
      order.push_back(r.index);
      matches.push_back(r.match);
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(matches, c.matches);
  }
}

TEST(StationRanking, ClearlyFirstIsTheOnlyExactNameOrTheOnlyReferenceTideBeginningWithTheWords) {
  struct Case {
    const char* typed;
    std::optional<std::size_t> first;
  };
  const Case cases[] = {
      {"Brest", 9},
      // Boston Light begins with "Boston" too, but the place of one reference tide station
      // is "Boston".
      {"Boston", 2},
      {"Boston light", 1},
      // Only a current station's place is "Boston Harbor"; the tide stations merely hold
      // the words: none is clearly first.
      {"Boston harbor", std::nullopt},
      // One exact reference name beats its subordinate namesake.
      {"Boston, Boston Harbor, Massachusetts", 2},
      // The tide station, the current stations in the canal notwithstanding.
      {"Port Townsend", 7},
      // Two reference current stations begin with the words: none.
      {"Port Townsend Canal", std::nullopt},
      // Only candidate.
      {"boston current", 4},
      {"atlantis", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(clearly_first(c.typed, rank_candidates(c.typed, candidates), candidates), c.first);
  }
}

TEST(StationRanking, OtherNamesAnswerAsTheCandidatesOwn) {
  std::vector<StationCandidate> both = candidates;
  both[2].other_names = {"Boston"};  // the world database's name of the same station
  const std::vector<RankedCandidate> ranked = rank_candidates("boston", both);
  ASSERT_FALSE(ranked.empty());
  EXPECT_EQ(ranked.front().index, 2u);
  EXPECT_EQ(ranked.front().match, NameMatch::exact);
  EXPECT_EQ(clearly_first("boston", ranked, both), 2u);
}

TEST(StationRanking, SpellingSuggestionsAreTheNearestNames) {
  struct Case {
    const char* typed;
    std::vector<std::size_t> suggested;
  };
  const Case cases[] = {
      {"Seatle", {8}},
      // One edit from "boston": the names beginning with it first, reference tide stations
      // before the current, the subordinate last; one name given once.
      {"Bostn", {1, 2, 4, 0}},
      {"Prot Townsedn", {7, 5, 6, 12}},
      {"Brst", {9}},
      {"Xyzzy", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(spelling_suggestions(c.typed, candidates), c.suggested);
  }
  EXPECT_EQ(spelling_suggestions("Bostn", candidates, 2), (std::vector<std::size_t>{1, 2}));
}

TEST(StationRanking, EditDistanceByHand) {
  EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
  EXPECT_EQ(edit_distance("", "abc"), 3u);
  EXPECT_EQ(edit_distance("seatle", "seattle"), 1u);
  EXPECT_EQ(edit_distance("flaw", "lawn"), 2u);
  // Two neighbours swapped are one edit, as in a typing slip.
  EXPECT_EQ(edit_distance("prot", "port"), 1u);
  EXPECT_EQ(edit_distance("ca", "abc"), 3u);
}

}  // namespace
