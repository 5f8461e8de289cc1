#include "prediction/station_ranking.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "common/cp437.h"

namespace {

// The ASCII letters of a Latin letter with an accent (U+00C0 to U+017F), lower case; empty
// for a character that is no letter (× and ÷).
std::string_view latin_base(char32_t c) {
  struct Range {
    char32_t first, last;
    std::string_view base;
  };
  static constexpr Range ranges[] = {
      {0xC0, 0xC5, "a"},   {0xC6, 0xC6, "ae"},   {0xC7, 0xC7, "c"},   {0xC8, 0xCB, "e"},
      {0xCC, 0xCF, "i"},   {0xD0, 0xD0, "d"},    {0xD1, 0xD1, "n"},   {0xD2, 0xD6, "o"},
      {0xD8, 0xD8, "o"},   {0xD9, 0xDC, "u"},    {0xDD, 0xDD, "y"},   {0xDE, 0xDE, "th"},
      {0xDF, 0xDF, "ss"},  {0xE0, 0xE5, "a"},    {0xE6, 0xE6, "ae"},  {0xE7, 0xE7, "c"},
      {0xE8, 0xEB, "e"},   {0xEC, 0xEF, "i"},    {0xF0, 0xF0, "d"},   {0xF1, 0xF1, "n"},
      {0xF2, 0xF6, "o"},   {0xF8, 0xF8, "o"},    {0xF9, 0xFC, "u"},   {0xFD, 0xFD, "y"},
      {0xFE, 0xFE, "th"},  {0xFF, 0xFF, "y"},    {0x100, 0x105, "a"}, {0x106, 0x10D, "c"},
      {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},  {0x11C, 0x123, "g"}, {0x124, 0x127, "h"},
      {0x128, 0x131, "i"}, {0x132, 0x133, "ij"}, {0x134, 0x135, "j"}, {0x136, 0x138, "k"},
      {0x139, 0x142, "l"}, {0x143, 0x14B, "n"},  {0x14C, 0x151, "o"}, {0x152, 0x153, "oe"},
      {0x154, 0x159, "r"}, {0x15A, 0x161, "s"},  {0x162, 0x167, "t"}, {0x168, 0x173, "u"},
      {0x174, 0x175, "w"}, {0x176, 0x178, "y"},  {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"},
  };
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return r.base;
  return {};
}

// Each answer word's allowance of edits for a spelling suggestion.
std::size_t allowed_edits(std::size_t letters) { return letters <= 4 ? 1 : letters <= 8 ? 2 : 3; }

// 0 for the kind the answer asks for, 1 for the other.
int kind_rank(const StationCandidate& c, bool current_first) {
  return c.current == current_first ? 0 : 1;
}

}  // namespace

namespace {

// Each ASCII byte's folded letter or digit (lower case); 0 for a separator.
constexpr auto ascii_folds = [] {
  std::array<char, 128> folds{};
  for (int c = 0; c < 128; ++c) {
    if (c >= 'A' && c <= 'Z') folds[static_cast<std::size_t>(c)] = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      folds[static_cast<std::size_t>(c)] = static_cast<char>(c);
  }
  return folds;
}();

// folded_name's text appended to `out` (a buffer a caller reuses from name to name). The
// text is written through a pointer into room made first: every byte of `utf8` gives at
// most two (a blank and a letter; a two-byte Latin letter at most a blank and two letters).
void append_folded(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out.resize(start + 2 * utf8.size());
  char* const first = out.data() + start;
  char* end = first;
  bool blank = false;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const unsigned char byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      // ASCII, the most of every name, without decoding. A letter or digit's folded text
      // has one blank before it when a separator came between it and the text before.
      ++at;
      const char folded = ascii_folds[byte];
      if (folded != 0) {
        if (blank) *end++ = ' ';
        blank = false;
        *end++ = folded;
      } else {
        blank = end != first;
      }
      continue;
    }
    const std::optional<char32_t> c = decode_utf8(utf8, at);
    const std::string_view letters = c ? latin_base(*c) : std::string_view();
    if (letters.empty()) {
      blank = end != first;
      continue;
    }
    if (blank) *end++ = ' ';
    blank = false;
    for (const char letter : letters) *end++ = letter;
  }
  out.resize(start + static_cast<std::size_t>(end - first));
}

}  // namespace

std::string folded_name(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  append_folded(out, utf8);
  return out;
}

std::vector<std::string> name_words(std::string_view utf8) {
  std::vector<std::string> words;
  const std::string folded = folded_name(utf8);
  std::size_t at = 0;
  while (at < folded.size()) {
    const std::size_t end = std::min(folded.find(' ', at), folded.size());
    words.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool asks_for_current(std::string_view answer_utf8) {
  for (const std::string& w : name_words(answer_utf8))
    if (w == "current" || w == "currents") return true;
  return false;
}

std::vector<RankedCandidate> rank_candidates(std::string_view answer_utf8,
                                             const std::vector<StationCandidate>& candidates) {
  const std::string typed = folded_name(answer_utf8);
  const std::vector<std::string> typed_words = name_words(answer_utf8);
  std::vector<RankedCandidate> ranked;
  if (typed_words.empty()) return ranked;
  // The folded texts of each candidate, in buffers kept from one candidate to the next.
  std::string all, name;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const StationCandidate& c = candidates[i];
    std::optional<NameMatch> best;
    all.clear();
    append_folded(all, c.other_words);
    auto match_name = [&](const std::string& utf8) {
      name.clear();
      append_folded(name, utf8);
      all += ' ';
      all += name;
      std::optional<NameMatch> match;
      // The folded name's words are its blank-separated parts, and the typed words joined
      // by blanks are `typed`; the folded place (the name before its first "," or "(") is
      // a beginning of the folded name. So a name that does not begin with `typed` can
      // match only in the "holds" step.
      const bool begins_with_typed = name.compare(0, typed.size(), typed) == 0;
      if (!begins_with_typed) {
      } else if (name.size() == typed.size()) {
        match = NameMatch::exact;
      } else if (folded_name(std::string_view(utf8).substr(0, utf8.find_first_of(",("))) == typed) {
        match = NameMatch::place;
      } else if (name[typed.size()] == ' ') {
        match = NameMatch::begins;
      }
      if (match && (!best || *best > *match)) best = match;
    };
    match_name(c.name);
    for (const std::string& other : c.other_names) match_name(other);
    if (!best && std::all_of(typed_words.begin(), typed_words.end(),
                             [&](const auto& w) { return all.find(w) != std::string::npos; }))
      best = NameMatch::holds;
    if (best) ranked.push_back({i, *best});
  }
  const bool current_first = asks_for_current(answer_utf8);
  std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    const StationCandidate& x = candidates[a.index];
    const StationCandidate& y = candidates[b.index];
    if (a.match != b.match) return a.match < b.match;
    if (x.subordinate != y.subordinate) return !x.subordinate;
    return kind_rank(x, current_first) < kind_rank(y, current_first);
  });
  return ranked;
}

std::optional<std::size_t> clearly_first(std::string_view answer_utf8,
                                         const std::vector<RankedCandidate>& ranked,
                                         const std::vector<StationCandidate>& candidates) {
  if (ranked.size() == 1) return ranked.front().index;
  const bool current_first = asks_for_current(answer_utf8);
  // The only reference station of `kind` among the candidates matched as `match`.
  auto only_reference = [&](NameMatch match, bool current) -> std::optional<std::size_t> {
    std::optional<std::size_t> found;
    for (const RankedCandidate& r : ranked) {
      const StationCandidate& c = candidates[r.index];
      if (r.match != match || c.subordinate || c.current != current) continue;
      if (found) return std::nullopt;
      found = r.index;
    }
    return found;
  };
  std::size_t exact = 0;
  for (const RankedCandidate& r : ranked) exact += r.match == NameMatch::exact ? 1 : 0;
  if (exact == 1) return ranked.front().index;
  if (exact > 1) return only_reference(NameMatch::exact, current_first);
  // Several reference stations of the kind whose place is the words are never passed over
  // for one that merely begins with them.
  const bool by_place = std::any_of(ranked.begin(), ranked.end(), [&](const RankedCandidate& r) {
    const StationCandidate& c = candidates[r.index];
    return r.match == NameMatch::place && !c.subordinate && c.current == current_first;
  });
  return only_reference(by_place ? NameMatch::place : NameMatch::begins, current_first);
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // The optimal string alignment distance (Damerau's transposition added to Levenshtein's
  // table): three rows of the table suffice.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    before.swap(previous);
    previous.swap(row);
  }
  return previous[b.size()];
}

std::vector<std::size_t> spelling_suggestions(std::string_view answer_utf8,
                                              const std::vector<StationCandidate>& candidates,
                                              std::size_t most) {
  const std::vector<std::string> typed = name_words(answer_utf8);
  if (typed.empty() || most == 0) return {};
  const bool current_first = asks_for_current(answer_utf8);
  struct Near {
    std::size_t distance;
    int not_first_word;
    int subordinate;
    int kind;
    std::size_t index;
    bool operator<(const Near& o) const {
      return std::tie(distance, not_first_word, subordinate, kind, index) <
             std::tie(o.distance, o.not_first_word, o.subordinate, o.kind, o.index);
    }
  };
  // The words of many names repeat (every "Washington"): each pair is measured once.
  std::map<std::pair<std::size_t, std::string>, std::size_t> measured;
  std::vector<Near> near;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::vector<std::string> words = name_words(candidates[i].name);
    for (const std::string& other : candidates[i].other_names)
      for (std::string& w : name_words(other)) words.push_back(std::move(w));
    if (words.empty()) continue;
    std::size_t total = 0;
    int not_first = 1;
    bool close = true;
    for (std::size_t t = 0; t < typed.size() && close; ++t) {
      std::size_t best = std::string::npos;
      std::size_t best_at = 0;
      for (std::size_t w = 0; w < words.size(); ++w) {
        // Words much longer or shorter cannot be near: skip the measure.
        const std::size_t length_gap = words[w].size() > typed[t].size()
                                           ? words[w].size() - typed[t].size()
                                           : typed[t].size() - words[w].size();
        if (length_gap > allowed_edits(typed[t].size())) continue;
        auto [at, inserted] = measured.try_emplace({t, words[w]}, 0);
        if (inserted) at->second = edit_distance(typed[t], words[w]);
        if (at->second < best) {
          best = at->second;
          best_at = w;
        }
      }
      close = best <= allowed_edits(typed[t].size());
      if (close) total += best;
      if (close && t == 0 && best_at == 0) not_first = 0;
    }
    if (!close) continue;
    const StationCandidate& c = candidates[i];
    near.push_back({total, not_first, c.subordinate ? 1 : 0, kind_rank(c, current_first), i});
  }
  std::sort(near.begin(), near.end());
  std::vector<std::size_t> chosen;
  std::set<std::string> names;
  for (const Near& n : near) {
    // Only the nearest spellings: "Seatle" is Seattle, not also every State Road.
    if (chosen.size() == most || n.distance > near.front().distance) break;
    if (names.insert(folded_name(candidates[n.index].name)).second) chosen.push_back(n.index);
  }
  return chosen;
}
