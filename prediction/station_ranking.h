// The order in which the stations a front end supplies answer a typed name: exact names,
// then names that begin with the typed words, then names that hold them, and the spelling
// suggestions for a name that matches none. veltide, velimport and the station prompts of
// velmar and velcon all rank their candidates here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One station a front end can offer for a typed name (UTF-8 text throughout).
struct StationCandidate {
  std::string name;  // the name it is listed and shown by
  // Other names it answers to as its own name (another database's name for the same
  // station); the best match of all its names counts.
  std::vector<std::string> other_names;
  // Further words an answer may be matched against in the "holds" step only: the world
  // database's region, country and id. Empty for a station list's record.
  std::string other_words;
  bool subordinate = false;  // given as differences from a reference station
  bool current = false;      // a current (or hydraulic current) station, not a tide station
};

// How a candidate's name answers the typed words, best first.
// Names begin with the place and go on with where it is ("Boston, Boston Harbor,
// Massachusetts"; "Port Townsend (Point Hudson), Admiralty Inlet"): a name whose place is the
// typed words comes before one that merely begins with them ("Boston Light, ...", "Port
// Townsend Canal ...").
enum class NameMatch {
  exact,   // the name itself, without regard to case, accents and spacing
  place,   // its first part, up to a comma or a bracket, is the typed words
  begins,  // its first words are the typed words
  holds,   // every typed word is a part of its name (or of its other words)
};

struct RankedCandidate {
  std::size_t index = 0;  // into the candidates supplied
  NameMatch match = NameMatch::holds;
};

// The text as it is compared: lower case, accents taken off the Latin letters (é is e, ø is
// o, æ is ae, ß is ss), every run of characters other than letters and digits one blank,
// none at either end.
std::string folded_name(std::string_view utf8);
// The words of folded_name(utf8).
std::vector<std::string> name_words(std::string_view utf8);

// Whether the answer asks for a current: one of its words is "current" or "currents".
bool asks_for_current(std::string_view answer_utf8);

// The candidates that answer `answer_utf8`, ordered: by how they match (exact, place,
// begins, holds); within each, reference stations before subordinate ones, then tide stations
// before current stations (currents first when the answer asks for a current), then in the
// order supplied. A blank answer matches nothing.
std::vector<RankedCandidate> rank_candidates(std::string_view answer_utf8,
                                             const std::vector<StationCandidate>& candidates);

// The candidate a program may take without asking, from rank_candidates's order: the only
// candidate; else the only exact name (or, among several exact names, the only reference
// station of the kind asked for); else the only reference station of the kind asked for
// (tide unless the answer asks for a current) whose place is the typed words, or, when no
// such station's place is, the only one whose name begins with them. Nothing when none is
// clearly first.
std::optional<std::size_t> clearly_first(std::string_view answer_utf8,
                                         const std::vector<RankedCandidate>& ranked,
                                         const std::vector<StationCandidate>& candidates);

// Up to `most` names a misspelt answer may have meant: candidates each of whose typed words
// is within a small edit distance (edit_distance, over folded words: 1 for a word of up to 4
// letters, 2 up to 8, 3 beyond) of one of the name's words, and of those only the ones at the
// nearest distance found (the sum of the words' distances), ordered: a name whose first word
// is the nearest to the first typed word, then reference before subordinate, tide before
// current, and the order supplied. Each name is given once.
std::vector<std::size_t> spelling_suggestions(std::string_view answer_utf8,
                                              const std::vector<StationCandidate>& candidates,
                                              std::size_t most = 5);

// The edit distance between two texts, byte by byte: insertions, deletions, substitutions and
// swaps of two neighbours, each one edit (the optimal string alignment distance).
std::size_t edit_distance(std::string_view a, std::string_view b);
