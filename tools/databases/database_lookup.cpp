/*
 * Turns what a user typed into one station, or into an exception whose text lists the possible
 * ones, and works out list names that tell similar stations apart. find_station resolves a '#'
 * number by scanning the stations; other text is ranked by rank_candidates and judged by
 * only_answer. The candidates are built parallel to the stations, so a ranked index is valid in
 * both lists. xtide_list_names takes its suffixes from record_name_suffixes, looked up by record
 * number.
 */
#include "tools/databases/database_lookup.h"

#include <algorithm>
#include <set>

#include "common/cp437.h"
#include "common/lower_case.h"
#include "stationfiles/station_record.h"
#include "tools/databases/record_names.h"

namespace {

std::string candidate_lines(const std::vector<const StationSummary*>& candidates, int most) {
  std::string lines;
  int shown = 0;
  for (const auto* c : candidates) {
    // With 15 candidates and `most` at 12, twelve lines are written, then the thirteenth pass adds
    // "... and 3 more" and stops. Exactly 12 candidates get no such line.
    if (shown++ == most) {
      lines += "  ... and " + std::to_string(candidates.size() - static_cast<std::size_t>(most)) +
               " more\n";
      break;
    }
    lines += "  #" + std::to_string(c->record_number) + "  " + c->name_utf8 + "\n";
  }
  return lines;
}

}  // namespace

std::optional<std::size_t> only_answer(const std::vector<RankedCandidate>& ranked,
                                       const std::vector<StationCandidate>& candidates) {
  if (ranked.empty()) return std::nullopt;
  // The ranking puts an exact name first, and of exact names a reference station's.
  if (ranked.front().match == NameMatch::exact) return ranked.front().index;
  // Keeps the index of the first reference station while counting them all. One reference among
  // four subordinates is the answer; two references give nothing, however well the first one
  // ranks.
  std::optional<std::size_t> reference;
  std::size_t references = 0;
  for (const RankedCandidate& r : ranked)
    if (!candidates[r.index].subordinate && references++ == 0) reference = r.index;
  if (references == 1) return reference;
  if (ranked.size() == 1) return ranked.front().index;
  return std::nullopt;
}

StationSummary find_station(const std::vector<StationSummary>& stations, const std::string& wanted,
                            int shown) {
  // A lone '#' is too short for this branch and is looked up as a name.
  if (wanted.size() > 1 && wanted.front() == '#') {
    const std::string digits = wanted.substr(1);
    const bool numeric = digits.find_first_not_of("0123456789") == std::string::npos;
    // At most eight digits, so std::stoi sees no more than 99999999 and cannot overflow. Leading
    // zeros do no harm: "#0012" finds record 12. Anything else after the '#' ends in the throw
    // below, not in a name search.
    if (numeric && digits.size() < 9) {
      const int record = std::stoi(digits);
      for (const auto& s : stations)
        if (s.record_number == record) return s;
    }
    throw ImportError("no station has record number " + wanted);
  }
  std::vector<StationCandidate> candidates;
  for (const auto& s : stations) {
    StationCandidate c;
    c.name = s.name_utf8;
    c.subordinate = s.subordinate;
    // A prefix test, so that "knots^2" counts as a current station as well as "knots".
    c.current = s.level_units.rfind("knots", 0) == 0;
    candidates.push_back(std::move(c));
  }
  const std::vector<RankedCandidate> ranked = rank_candidates(wanted, candidates);
  if (const std::optional<std::size_t> only = only_answer(ranked, candidates))
    return stations[*only];
  if (ranked.empty()) {
    std::string message = "no station's name contains \"" + wanted + "\"";
    const std::vector<std::size_t> near = spelling_suggestions(wanted, candidates);
    if (!near.empty()) {
      message += "; did you mean:\n";
      for (const std::size_t i : near)
        message +=
            "  #" + std::to_string(stations[i].record_number) + "  " + stations[i].name_utf8 + "\n";
    }
    throw NoStationMatch(message);
  }
  // Several match: the reference stations among them (when any), best first.
  std::vector<const StationSummary*> all, references;
  for (const RankedCandidate& r : ranked) {
    all.push_back(&stations[r.index]);
    if (!stations[r.index].subordinate) references.push_back(&stations[r.index]);
  }
  // When references match there are at least two here, since only_answer would have taken a single
  // one.
  const auto& shown_ones = references.empty() ? all : references;
  throw ImportError(std::to_string(shown_ones.size()) +
                    (references.empty() ? " stations" : " reference stations") + " match \"" +
                    wanted +
                    "\"; name one exactly, by a longer part of its name or by its '#record':\n" +
                    candidate_lines(shown_ones, shown));
}

std::map<int, std::string> record_name_suffixes(const std::vector<StationSummary>& stations) {
  // Reference stations first, then by record number: the first of stations whose list names
  // read alike keeps the plain name (as it was imported before), the others get their number.
  std::vector<const StationSummary*> order;
  for (const auto& s : stations) order.push_back(&s);
  // The comparison looks at the kind alone, so the sort must be stable to keep the order of
  // `stations` within each kind.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return !a->subordinate && b->subordinate; });
  std::set<std::string> taken;
  std::map<int, std::string> suffixes;
  // The shortened record name is compared, so names that differ only in the part cut off still
  // collide. insert gives false for a folded name already taken.
  for (const auto* s : order)
    if (!taken.insert(folded_name(cp437_to_utf8(record_station_name(s->name_utf8)))).second)
      suffixes[s->record_number] = " #" + std::to_string(s->record_number);
  return suffixes;
}

std::vector<std::string> xtide_list_names(const std::vector<StationSummary>& stations) {
  const std::map<int, std::string> suffixes = record_name_suffixes(stations);
  std::vector<std::string> names;
  for (const StationSummary& s : stations) {
    DatabaseStation named;
    named.name_utf8 = s.name_utf8;
    if (const auto suffix = suffixes.find(s.record_number); suffix != suffixes.end())
      named.record_name_suffix = suffix->second;
    // Only the name field is kept, so `named` needs no position. The padding is stripped before
    // the conversion to UTF-8, while the width still counts bytes of the record.
    std::string field =
        record_name_and_position(named).substr(0, static_cast<std::size_t>(record_name_width));
    while (!field.empty() && field.back() == ' ') field.pop_back();
    names.push_back(cp437_to_utf8(field));
  }
  return names;
}
